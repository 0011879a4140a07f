#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running need, builds Klavoria in build/,
# installs it for the current user under ~/.local (program, phonetic fonts,
# menu entry) and starts it. scripts/uninstall.sh removes it again.
# The detail of each step goes to build/run.log, shown only when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."

mkdir -p build
log=build/run.log
: >"$log"

# Runs one step with its output in the log; on failure, says where to look.
quietly() {
    local what=$1
    shift
    echo "$what"
    if ! "$@" >>"$log" 2>&1; then
        echo "Failed: $what" >&2
        echo "The last lines of $log:" >&2
        tail -n 25 "$log" >&2
        echo "The whole detail is in $(pwd)/$log" >&2
        exit 1
    fi
}

# sudo asks for its password on the terminal itself, not through the log.
quietly "Klavoria: installing the Debian packages it needs, if any are missing..." \
    bash scripts/deps.sh build run
quietly "Building (a few minutes the first time)..." \
    bash -c 'cmake -S . -B build -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
                 -DBUILD_TESTING=OFF -DKLAVORIA_BENCHMARKS=OFF \
                 -DCMAKE_INSTALL_PREFIX="$HOME/.local" \
             && cmake --build build -j"$(nproc)"'
quietly "Installing for $(id -un) under ~/.local..." \
    bash scripts/install.sh build "$HOME/.local"

# Debian's ~/.profile puts ~/.local/bin on PATH only if it existed at login.
case ":$PATH:" in
    *":$HOME/.local/bin:"*) ;;
    *) echo "Klavoria is in the menu now. Typed in a terminal, \"klavoria\" works from"
       echo "your next login; until then, type ~/.local/bin/klavoria" ;;
esac
echo "Starting Klavoria."
exec "$HOME/.local/bin/klavoria"
