#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Removes what scripts/install.sh (and so scripts/run.sh) installed under
# PREFIX (default ~/.local): every file it listed, the file types and font
# cache entries made for them, and the folders it created once they are
# empty. Your own data stays unless asked: with --preferences, also the
# preferences file "Prefs Klavoria.klav" and the text kept for recovery.
#
#   scripts/uninstall.sh [--preferences] [PREFIX]
set -euo pipefail

usage() {
    echo "usage: $0 [--preferences] [PREFIX]" >&2
    exit 2
}

preferences=false
prefix=$HOME/.local
for arg in "$@"; do
    case $arg in
        --preferences) preferences=true ;;
        -*) usage ;;
        *) prefix=$arg ;;
    esac
done
prefix=$(realpath -m -- "$prefix")
lists="$prefix/share/klavoria"

kept_folder="${XDG_DATA_HOME:-$HOME/.local/share}/Klavoria"
if $preferences; then
    rm -f -- "${XDG_CONFIG_HOME:-$HOME/.config}/Prefs Klavoria.klav"
    # One text and lock per program that ran, and texts set aside.
    rm -f -- "$kept_folder"/texte-a-recuperer*.html "$kept_folder"/texte-a-recuperer*.lock \
        "$kept_folder"/texte-a-recuperer*.lock.rmlock "$kept_folder"/texte-mis-de-cote*.html
    rmdir -- "$kept_folder" 2>/dev/null || true
fi

if [ ! -f "$lists/installed-files" ]; then
    echo "Klavoria is not installed under $prefix (no $lists/installed-files)." >&2
    exit 1
fi
mapfile -t files <"$lists/installed-files"
folders=()
[ -f "$lists/installed-folders" ] && mapfile -t folders <"$lists/installed-folders"

# Nothing outside the prefix, whatever the lists say.
for path in "${files[@]}" "${folders[@]}"; do
    case $path in
        */../* | */.. | */./* | */.)
            echo "$lists lists $path: nothing removed" >&2; exit 1 ;;
        "$prefix" | "$prefix"/*) ;;
        *) echo "$lists lists $path, outside $prefix: nothing removed" >&2; exit 1 ;;
    esac
done

ours() {
    local folder
    for folder in "${folders[@]}"; do
        [ "$folder" = "$1" ] && return 0
    done
    return 1
}

for file in "${files[@]}"; do
    rm -f -- "$file"
done

# The file types: made again without ours, or, when ours was the only
# package, what update-mime-database made goes with it.
mime="$prefix/share/mime"
if [ -d "$mime/packages" ]; then
    if [ -z "$(ls -A -- "$mime/packages")" ] && ours "$mime/packages"; then
        for made in XMLnamespaces aliases generic-icons globs globs2 icons magic \
                    mime.cache subclasses treemagic types version; do
            rm -f -- "${mime:?}/$made"
        done
        for media in "$mime"/*/; do
            [ "$media" = "$mime/packages/" ] && continue
            find "$media" -maxdepth 1 -type f -name '*.xml' -delete
            rmdir -- "$media" 2>/dev/null || true
        done
    else
        update-mime-database "$mime"
    fi
fi

# The folders it created, once empty, the deepest first.
while IFS= read -r folder; do
    rmdir -- "$folder" 2>/dev/null || true
done < <(printf '%s\n' "${folders[@]}" | awk -F/ '{ print NF "\t" $0 }' | sort -rn | cut -f2-)

# The font cache forgets the removed fonts.
if [ -d "$prefix/share/fonts" ]; then
    fc-cache -f "$prefix/share/fonts"
else
    fc-cache
fi
echo "Klavoria removed from $prefix."
kept_texts=$(find "$kept_folder" -maxdepth 1 \( -name 'texte-a-recuperer*.html' \
    -o -name 'texte-mis-de-cote*.html' \) -print 2>/dev/null || true)
if [ -n "$kept_texts" ]; then
    echo "Your last texts are still kept; --preferences removes them with your preferences:"
    printf '%s\n' "$kept_texts" | sed 's/^/  /'
fi
