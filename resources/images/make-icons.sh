#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the program icon: a keyboard key in warm colours with a phonetic
# symbol on its cap. Needs ImageMagick and the Charis SIL font.
# Usage: make-icons.sh [output folder]   (default: this script's folder)
set -eu
out=${1:-$(dirname "$0")}
font=$(fc-match -f '%{file}' 'Charis SIL:style=Bold')
im=/usr/bin/convert
[ -x "$im" ] || im=convert

# key: width height -> PNG on stdout, drawn at 4x then reduced for smooth edges
key() {
    w=$(( $1 * 4 )); h=$(( $2 * 4 ))
    m=$(( w / 16 ))                 # margin around the key
    r=$(( w / 7 ))                  # corner radius
    x0=$m; y0=$m; x1=$(( w - m )); y1=$(( h - m ))
    # the cap sits higher than the key's body, leaving a darker front edge
    cx0=$(( x0 + w / 14 )); cy0=$(( y0 + w / 28 ))
    cx1=$(( x1 - w / 14 )); cy1=$(( y1 - w / 6 ))
    pt=$(( (cy1 - cy0) * 3 / 4 ))    # glyph size, trimmed and centred on the cap
    "$im" -size ${w}x${h} xc:none \
        -fill '#00000040' -draw "roundrectangle $x0,$(( y0 + w / 40 )) $x1,$(( y1 + w / 60 )) $r,$r" -blur 0x$(( w / 60 )) \
        -fill '#b4461c' -draw "roundrectangle $x0,$y0 $x1,$y1 $r,$r" \
        \( -size $(( cx1 - cx0 ))x$(( cy1 - cy0 )) gradient:'#ffd27a-#f28a2e' -alpha set \
           \( +clone -alpha transparent -fill white \
              -draw "roundrectangle 0,0 $(( cx1 - cx0 - 1 )),$(( cy1 - cy0 - 1 )) $(( r * 3 / 4 )),$(( r * 3 / 4 ))" \) \
           -compose DstIn -composite \) \
        -geometry +$cx0+$cy0 -compose Over -composite \
        \( -size ${w}x${h} xc:none -font "$font" -pointsize $pt -fill '#5a1e08' \
           -gravity Center -annotate +0+0 'ʃ' -trim +repage \) \
        -gravity Center -geometry +0-$(( (h - cy0 - cy1) / 2 )) -composite \
        -resize 25% -depth 8 -strip PNG32:-
}

key 256 256 > "$out/klavoria.png"
key 143 148 > "$out/Icône Klavoria 100.png"
