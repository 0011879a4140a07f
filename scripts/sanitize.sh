#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Klavoria and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (leak detection on) in build-sanitize, and runs
# every test there. Any finding fails the run. Leaks that Qt and fontconfig
# make once per process on purpose are listed, each with its reason, in
# scripts/lsan.supp; nothing of the program's own may be.
#
#   scripts/sanitize.sh [ctest arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KLAVORIA_SANITIZE_BUILD:-$root/build-sanitize}
jobs=${KLAVORIA_JOBS:-$(nproc)}

bash "$root/scripts/deps.sh" build run test

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DKLAVORIA_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$jobs" "$@"
