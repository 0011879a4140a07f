#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running need, builds Klavoria in build/,
# installs it for the current user under ~/.local (program, phonetic fonts,
# menu entry) and starts it. scripts/uninstall.sh removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DKLAVORIA_BENCHMARKS=OFF -DCMAKE_INSTALL_PREFIX="$HOME/.local"
cmake --build build -j"$(nproc)"
bash scripts/install.sh build "$HOME/.local"

# Debian's ~/.profile puts ~/.local/bin on PATH only if it existed at login.
case ":$PATH:" in
    *":$HOME/.local/bin:"*) ;;
    *) echo "Klavoria is in the menu now. Typed in a terminal, \"klavoria\" works from"
       echo "your next login; until then, type ~/.local/bin/klavoria" ;;
esac
exec "$HOME/.local/bin/klavoria"
