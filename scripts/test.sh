#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and the tests need, builds Klavoria with its tests
# in build-tests/ and runs every test. It never touches build/, where
# scripts/run.sh builds and from which it installs; it fails when no test ran.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build run test
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build-tests -j"$(nproc)"
ctest --test-dir build-tests --output-on-failure --no-tests=error -j"$(nproc)"
