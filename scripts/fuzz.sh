#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs clang and libFuzzer, builds the fuzz target over the whole path of
# a preferences file (decoding, both windows, typing, what a screen reader
# reads) in build-fuzz/ and runs it for SECONDS (default 300), starting from
# fuzz/seeds; what it finds new is kept in build-fuzz/corpus. fontconfig's
# kept allocations are suppressed as in scripts/sanitize.sh.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
bash scripts/deps.sh build fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DKLAVORIA_BENCHMARKS=OFF -DKLAVORIA_FUZZ=ON
cmake --build build-fuzz -j"$(nproc)" --target fuzz_prefs
mkdir -p build-fuzz/corpus
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" \
    build-fuzz/fuzz/fuzz_prefs -max_total_time="$seconds" -rss_limit_mb=4096 build-fuzz/corpus fuzz/seeds
