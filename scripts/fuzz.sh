#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs clang and libFuzzer, builds a fuzz target in build-fuzz/ and runs
# it for SECONDS (default 300). TARGET is fuzz_prefs (default: the whole path
# of a preferences file: decoding, both windows, typing, what a screen reader
# reads), starting from fuzz/seeds, or fuzz_html (HTML from outside: a file
# left for recovery and pasted text/html), starting from fuzz/seeds-html.
# What it finds new is kept in build-fuzz/corpus (corpus-html). fontconfig's
# kept allocations are suppressed as in scripts/sanitize.sh.
#
#   scripts/fuzz.sh [SECONDS] [TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
target=${2:-fuzz_prefs}
case "$target" in
    fuzz_prefs) seeds=fuzz/seeds corpus=build-fuzz/corpus ;;
    fuzz_html) seeds=fuzz/seeds-html corpus=build-fuzz/corpus-html ;;
    *) echo "unknown target: $target" >&2; exit 2 ;;
esac
bash scripts/deps.sh build fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DKLAVORIA_BENCHMARKS=OFF -DKLAVORIA_FUZZ=ON
cmake --build build-fuzz -j"$(nproc)" --target "$target"
mkdir -p "$corpus"
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" \
    "build-fuzz/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 \
    -artifact_prefix=build-fuzz/ "$corpus" "$seeds"
