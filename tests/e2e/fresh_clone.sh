#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Does what the README tells a newcomer, on a fresh clone of this checkout's
# HEAD, in a fresh home with the PATH of a fresh login:
#   1. ./scripts/run.sh: the main window must open with both keyboards (seen
#      as a screen reader sees it, under a private Xvfb), then is closed with
#      its "Quitter" button;
#   2. the menu entry: GLib's own loader must accept it at once, and
#      `gio launch` must start the program;
#   3. ./scripts/test.sh: must run at least one test and pass, and leave
#      build/ and the installation alone;
#   4. ./scripts/uninstall.sh: nothing of Klavoria may remain in the home.
# Run as root, it first installs what is missing (as the commands would with
# sudo), then does the rest as the user nobody, as a new user would.
#
#   tests/e2e/fresh_clone.sh [--skip-test-command] [--keep] [--screenshot FILE]
set -euo pipefail

checkout=$(cd "$(dirname "$0")/../.." && pwd)
skip_tests=false
keep=false
screenshot=""
while [ $# -gt 0 ]; do
    case $1 in
        --skip-test-command) skip_tests=true ;;
        --keep) keep=true ;;
        --screenshot) screenshot=$(realpath -m -- "$2"); shift ;;
        *) echo "usage: $0 [--skip-test-command] [--keep] [--screenshot FILE]" >&2; exit 2 ;;
    esac
    shift
done

work=$(mktemp -d /tmp/klavoria-fresh.XXXXXX)
chmod 755 "$work"
src="$work/klavoria"
home="$work/home"
runtime="$work/runtime"
out="$work/out"  # where the user's side writes
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    if $keep; then
        echo "kept $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

passed=0
failed=0
ok() {
    echo "ok - $1"
    passed=$((passed + 1))
}
not_ok() {
    echo "not ok - $1"
    failed=$((failed + 1))
}
finish() {
    echo "fresh clone: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}
step() {
    echo "== $1 ($(date -u +%H:%M:%S))"
}
show() {  # the end of a log, indented
    tail -n "${2:-25}" "$1" | sed 's/^/    /'
}

# The user: nobody when run as root.
if [ "$(id -u)" -eq 0 ]; then
    user=nobody
    as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
else
    user=$(id -un)
    as_user=()
fi

step "fresh clone of $(git -C "$checkout" rev-parse --short HEAD) in $work, as $user"
git clone -q --no-hardlinks "$checkout" "$src"
cp -rT /etc/skel "$home"
mkdir -m 700 "$runtime"
mkdir "$out"
if [ "$(id -u)" -eq 0 ]; then
    chown -R "$user:$(id -gn nobody)" "$src" "$home" "$runtime" "$out"
    bash "$src/scripts/deps.sh" build run test
fi
(cd "$home" && find . | LC_ALL=C sort) >"$work/home-before"

# A private X server; the session bus starts the accessibility bus on demand.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { show "$work/xvfb.log"; echo "Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$work/display")"

login=(env -i HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash LANG=C.UTF-8 TERM=dumb)
login_path=$("${as_user[@]}" "${login[@]}" bash -lc 'printf %s "$PATH"')
{ read -r bus; read -r bus_pid; } < <("${as_user[@]}" "${login[@]}" PATH="$login_path" \
    dbus-daemon --session --fork --print-address=1 --print-pid=1)
pids+=("$bus_pid")
session=("${login[@]}" PATH="$login_path" DISPLAY="$display" XDG_RUNTIME_DIR="$runtime"
         DBUS_SESSION_BUS_ADDRESS="$bus")
as_session() {
    "${as_user[@]}" "${session[@]}" "$@"
}
# Only so that the accessibility bus sees the program's controls.
as_seen() {
    "${as_user[@]}" "${session[@]}" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
}
look() {
    as_session /usr/bin/python3 "$src/tests/e2e/desktop_session.py" "$@"
}

case ":$login_path:" in
    *":$home/.local/bin:"*) not_ok "a fresh login's PATH lacks ~/.local/bin ($login_path)" ;;
    *) ok "a fresh login's PATH lacks ~/.local/bin" ;;
esac

step "./scripts/run.sh"
as_seen bash -c 'cd "$1" && exec ./scripts/run.sh' run "$src" >"$work/run.log" 2>&1 &
run_pid=$!
pids+=("$run_pid")
if look main-window --timeout 3600 --pid "$run_pid" ${screenshot:+--screenshot "$out/shot.png"}; then
    ok "the run command opens the main window with both keyboards"
    [ -z "$screenshot" ] || cp "$out/shot.png" "$screenshot"
else
    not_ok "the run command opens the main window with both keyboards"
    show "$work/run.log"
    finish
fi
if look quit --timeout 60 && wait "$run_pid"; then
    ok "the window closes with Quitter and the run command ends with status 0"
else
    not_ok "the window closes with Quitter and the run command ends with status 0"
    show "$work/run.log"
fi
if grep -q 'type ~/.local/bin/klavoria' "$work/run.log"; then
    ok "the run command says how to start klavoria from a terminal before the next login"
else
    not_ok "the run command says how to start klavoria from a terminal before the next login"
fi

step "the menu entry"
entry="$home/.local/share/applications/org.klavoria.Klavoria.desktop"
if read_line=$(look menu-entry "$entry") && [ "$read_line" = "$home/.local/bin/klavoria" ]; then
    ok "GLib's loader accepts the menu entry under the login's PATH: $read_line"
else
    not_ok "GLib's loader accepts the menu entry under the login's PATH (${read_line:-refused})"
fi
launched() {
    as_seen gio launch "$entry" || return 1
    look main-window --timeout 60 --pid-file "$out/launched.pid" || return 1
    pids+=("$(cat "$out/launched.pid")")
    look quit --timeout 60
}
if launched; then
    ok "gio launch starts Klavoria from the menu entry"
else
    not_ok "gio launch starts Klavoria from the menu entry"
fi
if found=$(as_session bash -lc 'command -v klavoria') && [ "$found" = "$home/.local/bin/klavoria" ]; then
    ok "after the next login, klavoria is found on PATH"
else
    not_ok "after the next login, klavoria is found on PATH (${found:-not found})"
fi

fingerprint() {
    (cd "$src/build" && sha256sum install_manifest.txt CMakeCache.txt)
    (cd "$home/.local" && find . -type f -exec sha256sum {} + | LC_ALL=C sort -k2)
}
if ! $skip_tests; then
    step "./scripts/test.sh"
    fingerprint >"$work/before-tests"
    if as_session bash -c 'cd "$1" && exec ./scripts/test.sh' test "$src" >"$work/test.log" 2>&1; then
        ok "the test command passes"
    else
        not_ok "the test command passes"
        show "$work/test.log" 40
    fi
    ran=$(sed -n 's/.*tests passed, [0-9]* tests failed out of \([0-9]*\)$/\1/p' "$work/test.log" | tail -n1)
    if [ "${ran:-0}" -gt 0 ]; then
        ok "the test command ran $ran tests"
        grep -E 'tests passed|Total Test time' "$work/test.log" | sed 's/^/    /'
    else
        not_ok "the test command ran tests"
    fi
    fingerprint >"$work/after-tests"
    if cmp -s "$work/before-tests" "$work/after-tests"; then
        ok "the test command left build/ and the installation alone"
    else
        not_ok "the test command left build/ and the installation alone"
        diff "$work/before-tests" "$work/after-tests" | sed 's/^/    /' || true
    fi
fi

step "./scripts/uninstall.sh"
if as_session bash -c 'cd "$1" && exec ./scripts/uninstall.sh' uninstall "$src" >"$work/uninstall.log" 2>&1; then
    ok "the removal steps succeed"
else
    not_ok "the removal steps succeed"
    show "$work/uninstall.log"
fi
(cd "$home" && find . | LC_ALL=C sort) >"$work/home-after"
left=$(LC_ALL=C comm -13 "$work/home-before" "$work/home-after")
# Caches any program leaves (fontconfig's, for the system's fonts) are not
# ours; whatever names Klavoria or its fonts is.
ours=$(printf '%s\n' "$left" | grep -v -e '^./.cache$' -e '^./.cache/' || true)
named=$(cd "$home" && grep -rlis -e klavoria -e ortavine . 2>/dev/null || true)
if [ -z "$ours$named" ]; then
    ok "nothing of Klavoria remains in the home folder"
else
    not_ok "nothing of Klavoria remains in the home folder"
    printf '%s\n' "$ours" "$named" | sed '/^$/d; s/^/    /'
fi
if [ -n "$left" ]; then
    echo "    new in the home folder, not Klavoria's:"
    printf '%s\n' "$left" | sed 's/^/      /'
fi
finish
