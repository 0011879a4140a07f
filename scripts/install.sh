#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a build of Klavoria for the current user, as scripts/run.sh does:
# the program, its phonetic fonts, menu entry, icon, file type and
# software-centre description under PREFIX (default ~/.local); then refreshes
# the font cache and the file types. It keeps the list of the files it
# installed and of the folders it created in PREFIX/share/klavoria, so that
# scripts/uninstall.sh needs neither the checkout nor its build, and removes
# no folder that was there before.
#
#   scripts/install.sh [BUILD_DIR [PREFIX]]
set -euo pipefail

build=${1:-build}
prefix=$(realpath -m -- "${2:-$HOME/.local}")
lists="$prefix/share/klavoria"

# A trial install elsewhere tells which folders the real one will create.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
created=()
[ -d "$prefix" ] || created+=("$prefix")
while IFS= read -r -d '' folder; do
    folder=${folder#"$stage"}
    [ -d "$folder" ] || created+=("$folder")
done < <(find "$stage$prefix" -mindepth 1 -type d -print0)

cmake --install "$build" --prefix "$prefix"

# What an earlier install here listed stays listed: a file it left behind or
# a folder it created is ours to remove too.
merge() {
    local list=$1
    shift
    {
        [ -f "$list" ] && cat "$list"
        printf '%s\n' "$@"
    } | awk -v prefix="$prefix" '($0 == prefix || index($0, prefix "/") == 1) && !seen[$0]++' >"$list.new"
    mv -f -- "$list.new" "$list"
}
mapfile -t installed <"$build/install_manifest.txt"
merge "$lists/installed-folders" "${created[@]}"
merge "$lists/installed-files" "${installed[@]}" "$lists/installed-files" "$lists/installed-folders"

fc-cache -f "$prefix/share/fonts"
update-mime-database "$prefix/share/mime"
