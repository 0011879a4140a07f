# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the phonetic fonts Ortavine and OrtavineGB from Charis SIL.

Each font maps the key codes of its keyboard to the glyphs of their phonetic
symbols, read from phonetic-symbols.tsv; every other character keeps its
glyph. The nasal vowels get composite glyphs (base vowel + tilde) so that no
text shaping is needed to draw them.

Run with SOURCE_DATE_EPOCH set: fontTools then writes that date into
head.modified and the output is the same, byte for byte, on every build.
"""

import argparse
import math
import os
import sys
import unicodedata
from pathlib import Path

from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._g_l_y_f import (
    Glyph, GlyphComponent, ROUND_XY_TO_GRID, USE_MY_METRICS)

STYLES = {  # style name -> source file
    "Regular": "CharisSIL-Regular.ttf",
    "Bold": "CharisSIL-Bold.ttf",
    "Italic": "CharisSIL-Italic.ttf",
    "BoldItalic": "CharisSIL-BoldItalic.ttf",
}
SUBFAMILY = {"Regular": "Regular", "Bold": "Bold", "Italic": "Italic",
             "BoldItalic": "Bold Italic"}
FAMILIES = ("Ortavine", "OrtavineGB")
DESCRIPTION = {
    "Ortavine": "Phonetic font of the French keyboard of Klavoria",
    "OrtavineGB": "Phonetic font of the English keyboard of Klavoria",
}
COMBINING_TILDE = 0x0303
TILDE_STRETCH = 1.4  # vertical scale of the tilde in the nasal vowels

# Substitution and shaping tables: without them no rule can join two codes
# into one glyph (Charis has fi, fl, ff... ligatures) or swap a code's glyph.
DROPPED_TABLES = ("GSUB", "Silf", "Glat", "Gloc", "Feat", "Sill", "Silt",
                  "morx", "mort", "DSIG")


def read_symbols(path):
    """Returns {family: [(code, symbol), ...]} in file order."""
    table = {family: [] for family in FAMILIES}
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 3 or fields[0] not in table or len(fields[1]) != 1:
            sys.exit(f"{path}:{number}: expected font<TAB>one-character code<TAB>symbol")
        family, code, symbol = fields
        symbol = unicodedata.normalize("NFD", symbol)
        if any(code == seen for seen, _ in table[family]):
            sys.exit(f"{path}:{number}: code {code!r} given twice for {family}")
        if not (len(symbol) == 1 or (len(symbol) == 2 and ord(symbol[1]) == COMBINING_TILDE)):
            sys.exit(f"{path}:{number}: a symbol is one character, or a base and U+0303")
        table[family].append((code, symbol))
    return table


def bounds(glyf, name):
    glyph = glyf[name]
    glyph.recalcBounds(glyf)
    return glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax


def nasal_glyph(font, base_name, tilde_name):
    """Adds (once) a composite of base and tilde; returns its name."""
    name = f"{base_name}.nasal"
    glyf = font["glyf"]
    if name in glyf:
        return name
    bx0, by0, bx1, by1 = bounds(glyf, base_name)
    tx0, ty0, tx1, ty1 = bounds(glyf, tilde_name)
    # The tilde already sits above x-height. It is drawn taller from its
    # bottom up: at the keys' 24 pixels, hinting flattens the source's tilde
    # into a bar that reads as a macron. Then it is centred over the vowel,
    # following the slant of italics from the vowel's middle up to the tilde.
    dy = round(ty0 * (1 - TILDE_STRETCH))
    ty1 = ty0 + (ty1 - ty0) * TILDE_STRETCH
    slant = -math.tan(math.radians(font["post"].italicAngle))
    dx = round((bx0 + bx1) / 2 - (tx0 + tx1) / 2 + slant * ((ty0 + ty1) / 2 - (by0 + by1) / 2))

    base = GlyphComponent()
    base.glyphName, base.x, base.y = base_name, 0, 0
    base.flags = ROUND_XY_TO_GRID | USE_MY_METRICS
    tilde = GlyphComponent()
    tilde.glyphName, tilde.x, tilde.y = tilde_name, dx, dy
    tilde.transform = [[1, 0], [0, TILDE_STRETCH]]
    tilde.flags = ROUND_XY_TO_GRID
    composite = Glyph()
    composite.numberOfContours = -1
    composite.components = [base, tilde]

    order = font.getGlyphOrder() + [name]
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    glyf[name] = composite
    composite.recalcBounds(glyf)
    advance, _ = font["hmtx"][base_name]
    font["hmtx"][name] = (advance, composite.xMin)
    if "GDEF" in font and font["GDEF"].table.GlyphClassDef:
        font["GDEF"].table.GlyphClassDef.classDefs[name] = 1  # base glyph
    return name


def remap(font, symbols):
    source_cmap = font.getBestCmap()

    def glyph_of(char):
        if ord(char) not in source_cmap:
            sys.exit(f"the source font has no glyph for U+{ord(char):04X}")
        return source_cmap[ord(char)]

    # Resolve every symbol against the source cmap before changing anything.
    targets = {}
    for code, symbol in symbols:
        if len(symbol) == 1:
            targets[ord(code)] = glyph_of(symbol)
        else:
            targets[ord(code)] = nasal_glyph(font, glyph_of(symbol[0]), glyph_of(symbol[1]))
    # Legacy (Mac Roman) subtables would still give a code its letter.
    cmap = font["cmap"]
    cmap.tables = [subtable for subtable in cmap.tables if subtable.isUnicode()]
    for subtable in cmap.tables:
        subtable.cmap.update(targets)


def rename(font, family, style):
    subfamily = SUBFAMILY[style]
    full = family if style == "Regular" else f"{family} {subfamily}"
    postscript = f"{family}-{style}"
    name = font["name"]
    version = name.getDebugName(5) or "Version 1.000"
    copyright_notice = name.getDebugName(0)
    licence = name.getDebugName(13)
    licence_url = name.getDebugName(14)
    designer = name.getDebugName(9)

    # Start from an empty table: the names above 255 only labelled the
    # alternates of the substitution table that is gone.
    name.names = []
    records = {
        0: f"{copyright_notice}. Modified Version by the Klavoria developers.",
        1: family,
        2: subfamily,
        3: f"{version.removeprefix('Version ')};Klavoria;{postscript}",
        4: full,
        5: version,
        6: postscript,
        8: "Klavoria",
        9: designer,
        10: f"{DESCRIPTION[family]}: each key code is drawn as its phonetic "
            "symbol. Derived from Charis SIL 6.101.",
        13: licence,
        14: licence_url,
    }
    for name_id, text in records.items():
        if text:
            name.setName(text, name_id, 3, 1, 0x409)
    font["OS/2"].achVendID = "NONE"


def build(source, symbols, family, style, output):
    font = TTFont(source, recalcTimestamp=True)
    for tag in DROPPED_TABLES:
        if tag in font:
            del font[tag]
    remap(font, symbols)
    rename(font, family, style)
    font.save(output, reorderTables=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", required=True, help="folder of the Charis SIL .ttf files")
    parser.add_argument("--symbols", required=True, help="phonetic-symbols.tsv")
    parser.add_argument("--output-dir", required=True)
    args = parser.parse_args()
    if "SOURCE_DATE_EPOCH" not in os.environ:
        sys.exit("set SOURCE_DATE_EPOCH so that the fonts are reproducible")

    table = read_symbols(args.symbols)
    output_dir = Path(args.output_dir)
    output_dir.mkdir(parents=True, exist_ok=True)
    for family in FAMILIES:
        for style, source in STYLES.items():
            build(Path(args.source_dir) / source, table[family], family, style,
                  output_dir / f"{family}-{style}.ttf")


if __name__ == "__main__":
    main()
