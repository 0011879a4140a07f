#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Klavoria and its benchmarks in Release (build-bench), runs every case
# against plain Qt doing the same work, alternating the two (A B A B) under a
# private Xvfb, and prints a table: median of the program, median of the
# baseline, the median of the pair ratios (program / baseline) and the target.
# Only ratios mean something on a shared machine: run it when the load is low.
#
#   bench/run.sh [--reps N] [--startups N] [--quick]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KLAVORIA_BENCH_BUILD:-$root/build-bench}
reps=21      # samples per in-process case, per side
startups=15  # start-ups per side
while [ $# -gt 0 ]; do
    case $1 in
        --reps) reps=$2; shift ;;
        --startups) startups=$2; shift ;;
        --quick) reps=5; startups=3 ;;
        *) echo "usage: $0 [--reps N] [--startups N] [--quick]" >&2; exit 2 ;;
    esac
    shift
done

bash "$root/scripts/deps.sh" build run bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DKLAVORIA_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target klavoria klavoria_fonts klavoria_startwatch \
    klavoria_bench_plainwindow klavoria_bench klavoria_bench_transcription \
    klavoria_bench_listen >/dev/null

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The phonetic fonts as the build wrote them, beside the system's fonts, and
# a fresh home with fresh preferences and data folders: the program opens its
# main window, as it does for a user with both fonts installed, no
# preferences file yet and no text kept from a session that ended badly (one
# would be offered back at every start, and the user's own never is).
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>$build/fonts</dir>
  <cachedir>$work/fontconfig-cache</cachedir>
</fontconfig>
EOF
mkdir -p "$work/home" "$work/config" "$work/cache" "$work/data"
mkdir -m 700 "$work/runtime"

# A display of our own among :94 to :99.
display=""
for n in 94 95 96 97 98 99; do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || { echo "no free display among :94 to :99" >&2; exit 1; }
# -displayfd writes the number once the server accepts clients.
Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp -noreset -displayfd 3 \
    3>"$work/xvfb.ready" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
    [ -s "$work/xvfb.ready" ] && break
    sleep 0.05
done
[ -s "$work/xvfb.ready" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb $display did not start" >&2; exit 1; }

# Runs a command on the private display, or without any (PLATFORM=offscreen).
run_env() {
    env -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR -u QT_FONT_DPI -u XDG_CONFIG_HOME \
        -u SESSION_MANAGER \
        DISPLAY="$display" QT_QPA_PLATFORM="${PLATFORM:-xcb}" FONTCONFIG_FILE="$work/fonts.conf" \
        HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
        XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" "$@"
}

watch="$build/bench/klavoria_startwatch"
program="$build/klavoria"
baseline="$build/bench/klavoria_bench_plainwindow"

# start-up: two untimed runs each fill the font cache and the file cache.
for _ in 1 2; do
    run_env "$watch" -- "$program" >/dev/null
    run_env "$watch" -- "$baseline" >/dev/null
done
for _ in $(seq "$startups"); do
    run_env "$watch" -- "$program" >>"$work/start-program"
    run_env "$watch" -- "$baseline" >>"$work/start-baseline"
done

# Median of column $1 (a key=value field) of a file, or of stdin.
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
field() { sed -n "s/.*$1=\([0-9.x]*\).*/\1/p" "$2"; }

# Without both phonetic fonts the program opens its alert, not the window.
if field window "$work/start-program" | grep -qv '^720x'; then
    echo "the program did not always open its main window (fonts in $build/fonts?)" >&2
    exit 1
fi

rows=()
start_row() {  # name, key, unit divisor, unit, target
    local a b r
    a=$(field "$2" "$work/start-program" | median)
    b=$(field "$2" "$work/start-baseline" | median)
    r=$(paste <(field "$2" "$work/start-program") <(field "$2" "$work/start-baseline") \
        | awk '{ print $1 / $2 }' | median)
    rows+=("$1|$(awk -v v="$a" -v s="$3" 'BEGIN { printf "%.1f", v / s }') $4|$(awk -v v="$b" -v s="$3" 'BEGIN { printf "%.1f", v / s }') $4|$r|$5")
}
start_row "start-up to window mapped" map_ms 1 ms 1.3
start_row "start-up peak memory (RSS)" maxrss_kib 1024 MiB 1.3

# The in-process cases, each in a fresh process: on the X display, as users
# see them, then offscreen, where no round trip to the X server (the same
# for both sides) dilutes the ratio and only the work in the process counts.
bench_row() {  # case, name, target
    local line a b r off
    line=$(run_env "$build/bench/klavoria_bench" --case "$1" --reps "$reps" 2>>"$work/log" \
        | tee -a "$work/info" | grep '^RESULT')
    read -r _ _ a b r <<<"$line"
    line=$(PLATFORM=offscreen run_env "$build/bench/klavoria_bench" --case "$1" --reps "$reps" \
        2>>"$work/log" | grep '^RESULT')
    read -r _ _ _ _ off <<<"$line"
    rows+=("$2|$(printf '%.3f' "$a") ms|$(printf '%.3f' "$b") ms|$r|$3|$off")
}
bench_row keyclick "key click, 100,000 mixed chars" 1.2
bench_row typed "typed letter, toolbar re-applied" 1.5
bench_row typedafterkey "typed letter right after a key" 1.5
bench_row typingrun "typing run, 100 letters + one undo" 1.3
bench_row copy "Copier, 256,000 mixed chars" 1.1
bench_row copyunicode "Copier en API Unicode, 256,000" 1.5
bench_row print "Imprimer, one full page to PDF" 1.2
bench_row windows "main + preferences, 1,000 fonts" 1.2
bench_row windows10 "(same with 10 fonts, reference)" -
bench_row chart "Tableau de l'API, opening" 1.5
bench_row chartsearch "Tableau de l'API, one search key" 1.2
# Against the same typing while the clipboard's owner answers.
bench_row typedhung "typed letter, clipboard owner hung" 1.5

# A text of a million characters, on the X display only: each step against
# plain Qt, and checked for loss (the case fails if anything is lost).
large_reps=$(( reps < 5 ? reps : 5 ))
run_env "$build/bench/klavoria_bench" --case large --reps "$large_reps" --warmup 1 2>>"$work/log" \
    >"$work/large" || { cat "$work/large" >&2; echo "the large text lost something" >&2; exit 1; }
grep '^INFO' "$work/large" >>"$work/info" || true
while read -r _ name a b r; do
    label=${name#large-}
    case $label in
        keyclick) label="key click, 1,000,000 mixed chars" ;;
        typed) label="typed letter, 1,000,000 mixed chars" ;;
        copy) label="Copier, 1,000,000 mixed chars" ;;
        clearundo) label="Tout effacer + undo, 1,000,000" ;;
    esac
    rows+=("$label|$(printf '%.3f' "$a") ms|$(printf '%.3f' "$b") ms|$r|-|")
done < <(grep '^RESULT' "$work/large")

verdict() {  # ratio, target
    awk -v r="$1" -v t="$2" 'BEGIN { if (t == "-" || r == "") print ""; else print (r <= t ? "yes" : "NO") }'
}

load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Klavoria benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), load average $load"
echo "start-ups: $startups per side; in-process cases: $reps samples per side, on Xvfb $display (xcb)"
echo "and offscreen; ratio = median of the pair ratios program / baseline"
echo "  start-up windows mapped: program $(field window "$work/start-program" | sort -u | paste -sd,)," \
    "baseline $(field window "$work/start-baseline" | sort -u | paste -sd,)"
grep '^INFO' "$work/info" | sed 's/^INFO /  /' || true
echo
printf '| %-34s | %12s | %12s | %6s | %6s | %-4s | %9s | %-4s |\n' \
    case program baseline ratio target met offscreen met
dashes() { printf -- '-%.0s' $(seq "$1"); }
printf '|%s|%s|%s|%s|%s|%s|%s|%s|\n' "$(dashes 36)" "$(dashes 14)" "$(dashes 14)" "$(dashes 8)" \
    "$(dashes 8)" "$(dashes 6)" "$(dashes 11)" "$(dashes 6)"
for row in "${rows[@]}"; do
    IFS='|' read -r name a b r target off <<<"$row"
    met=$(verdict "$r" "$target")
    offmet=$(verdict "$off" "$target")
    [ -n "$off" ] && off=$(printf '%.2f' "$off")
    # printf pads bytes, and "≤" takes three.
    if [ "$target" = "-" ]; then target="     -"; else target=$(printf '≤ %4s' "$target"); fi
    printf '| %-34s | %12s | %12s | %6.2f | %s | %-4s | %9s | %-4s |\n' \
        "$name" "$a" "$b" "$r" "$target" "$met" "$off" "$offmet"
done

# "Transcrire": agreement with the hand-made lists and speed, through the
# real speech engine (no baseline: plain Qt has no transcription).
echo
echo "Transcription (tests/data reference lists, real speech engine):"
run_env "$build/bench/klavoria_bench_transcription" | sed 's/^RESULT /  /'

# "Écouter": from the command to the first samples ready to be heard, in the
# main window, through the real speech engine (kept, not played: no sound
# device needed). An absolute target, no baseline.
echo
echo "Écouter, command to first samples ready (real speech engine, $reps samples per case):"
printf '| %-44s | %9s | %9s | %6s | %-4s |\n' case median max target met
printf '|%s|%s|%s|%s|%s|\n' "$(dashes 46)" "$(dashes 11)" "$(dashes 11)" "$(dashes 8)" "$(dashes 6)"
run_env "$build/bench/klavoria_bench_listen" --reps "$reps" 2>>"$work/log" | while read -r tag name med max target; do
    [ "$tag" = RESULT ] || continue
    case $name in
        first) label="first use (engine loads its voice)"; target="-" ;;
        word) label="one word in the text font" ;;
        phonetic) label="one word in Ortavine, as phonemes" ;;
        long) label="10,000 characters" ;;
        afterstop) label="one word right after stopping those" ;;
    esac
    met=$(verdict "$med" "$target")
    [ "$target" = "-" ] && shown="     -" || shown=$(printf '≤ %3s ms' "$target")
    printf '| %-44s | %6.1f ms | %6.1f ms | %s | %-4s |\n' "$label" "$med" "$max" "$shown" "$met"
done
