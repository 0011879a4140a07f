#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs clang and libFuzzer, builds the fuzz target over the preferences
# decoder in build-fuzz/ and runs it for SECONDS (default 300), starting from
# fuzz/seeds; what it finds new is kept in build-fuzz/corpus.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
bash scripts/deps.sh build fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DKLAVORIA_BENCHMARKS=OFF
cmake --build build-fuzz -j"$(nproc)" --target fuzz_prefs
mkdir -p build-fuzz/corpus
build-fuzz/fuzz/fuzz_prefs -max_total_time="$seconds" build-fuzz/corpus fuzz/seeds
