#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Klavoria needs to build, run and test, if any
# is missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang
    qt6-base-dev qt6-translations-l10n libgl-dev
    qt6-multimedia-dev libqt6multimedia6
    libespeak-ng-dev espeak-ng-data
    python3 python3-fonttools python3-munkres fonts-sil-charis fontconfig
    fonts-liberation2
    xvfb xauth xclip xdotool x11-utils poppler-utils imagemagick
    pulseaudio pulseaudio-utils
    pkgconf libxcb1-dev
    appstream desktop-file-utils shared-mime-info dpkg-dev file
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
