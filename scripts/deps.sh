#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages of the named lists that are missing, with sudo
# when not run as root. Each script asks for the lists it needs:
#
#   scripts/deps.sh build run          building and running (scripts/run.sh)
#   scripts/deps.sh build run test     ... and every test (scripts/test.sh)
#   scripts/deps.sh build run bench    the benchmarks (bench/run.sh)
#   scripts/deps.sh build fuzz         the fuzz target (scripts/fuzz.sh)
#   scripts/deps.sh package            cpack in build/ after scripts/run.sh
#   scripts/deps.sh --print LIST...    prints the packages, installs nothing
#
# Without a list name: every list.
set -euo pipefail

# Building the program and its phonetic fonts.
build=(
    cmake
    ninja-build
    g++
    pkgconf               # finds libespeak-ng
    qt6-base-dev          # Widgets, PrintSupport, Test
    libgl-dev             # asked for by Qt's CMake files
    qt6-multimedia-dev    # sound
    libespeak-ng-dev      # transcription and speech
    python3
    python3-fonttools     # makes the phonetic fonts
    python3-munkres       # on the same line, keeps python3-fonttools from pulling in scipy
    fonts-sil-charis      # what the phonetic fonts are made from
    shared-mime-info      # update-mime-database, when installing for a user
)

# Running as intended once built; the Debian package depends on each of
# these (packaging/CMakeLists.txt), and its test checks that it does.
run=(
    fontconfig            # finds the installed phonetic fonts
    qt6-translations-l10n # Qt's own texts (Annuler, the print dialog) in French
    fonts-liberation2     # an interface font with Helvetica's metrics
    libespeak-ng1         # the speech engine, opened at run time: no package tool sees it
    espeak-ng-data        # the speech engine's voices and dictionaries
    libqt6multimedia6     # plays speech; its sound goes through a PulseAudio server
    fonts-sil-charis      # draws the IPA chart and the symbols it inserts
)

# Running every test, on top of build and run.
test=(
    xvfb                  # a private X server for the window tests
    xauth
    x11-utils             # xwininfo
    xdotool
    xclip                 # reads the clipboard as another program would
    imagemagick           # screenshots of windows
    poppler-utils         # pdftotext, pdffonts: what was printed
    appstream             # validates the software-centre description
    desktop-file-utils    # validates the menu entry
    dbus-daemon           # a session bus for the accessibility bus
    at-spi2-core          # windows and controls as a screen reader sees them...
    python3-gi            # ...read from Python; also GLib's own menu-entry loader
    gir1.2-atspi-2.0
    libglib2.0-bin        # gio launch
    dpkg-dev              # cpack: dpkg-shlibdeps for the package's dependencies
    file
    groff-base            # renders the manual page to check it
    lintian               # checks the Debian package
    git                   # tests/e2e/fresh_clone.sh clones the checkout
    fonts-dejavu-core     # named in the tests' own font configuration
    adwaita-qt6           # a style with generous padding for the key captions
    pulseaudio            # a private sound server with a null sink...
    pulseaudio-utils      # ...whose monitor parec records: speech as heard
    weston                # a Wayland compositor (and weston-debug) for the Wayland test...
    wl-clipboard          # ...another Wayland client's clipboard: wl-copy, wl-paste
    qt6-wayland           # ...and Qt's Wayland plugin, which the package does not pull in
)

# The benchmarks (bench/run.sh), on top of build and run.
bench=(
    xvfb
    libxcb1-dev           # the start-up watcher speaks X itself
)

# Making the Debian package with cpack, on top of build and run.
package=(
    dpkg-dev              # dpkg-shlibdeps for the package's dependencies
    file
)

# The libFuzzer target over the preferences decoder, on top of build.
fuzz=(
    clang
    libclang-rt-dev       # libFuzzer and the sanitizers' runtimes
)

lists=(build run test bench fuzz package)

print=false
if [ "${1:-}" = --print ]; then
    print=true
    shift
fi
[ $# -gt 0 ] || set -- "${lists[@]}"

packages=()
for list in "$@"; do
    case " ${lists[*]} " in
        *" $list "*) ;;
        *) echo "deps.sh: no list named '$list' (lists: ${lists[*]})" >&2; exit 2 ;;
    esac
    declare -n chosen="$list"
    packages+=("${chosen[@]}")
    unset -n chosen
done

if $print; then
    printf '%s\n' "${packages[@]}" | awk '!seen[$0]++'
    exit 0
fi

missing=()
for package in $(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++'); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# Waits for another apt that holds the lock instead of failing at once.
$sudo apt-get -o DPkg::Lock::Timeout=900 update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 \
    install -y -q --no-install-recommends "${missing[@]}"
