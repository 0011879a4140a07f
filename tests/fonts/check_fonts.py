# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the built phonetic font files: names, tables, the nasal vowel
composites, the licence beside them, and that a second build gives the same
bytes."""

import argparse
import math
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from fontTools.ttLib import TTFont

FAMILIES = ("Ortavine", "OrtavineGB")
STYLES = {"Regular": "Regular", "Bold": "Bold", "Italic": "Italic", "BoldItalic": "Bold Italic"}
# French codes of the nasal vowels and their base vowels.
NASALS = {"C": "ɛ", "B": "ɑ", "I": "ɔ", "D": "œ"}
SECONDS_1904_TO_1970 = 2082844800

ARGS = None


def built(family, style):
    return Path(ARGS.fonts_dir) / f"{family}-{style}.ttf"


def source(style):
    return Path(ARGS.source_dir) / f"CharisSIL-{style}.ttf"


class FontFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fonts = {(family, style): TTFont(built(family, style))
                     for family in FAMILIES for style in STYLES}
        cls.sources = {style: TTFont(source(style)) for style in STYLES}

    def test_fc_scan_reports_exactly_the_two_families(self):
        files = sorted(Path(ARGS.fonts_dir).glob("*.ttf"))
        self.assertEqual(len(files), 8)
        families = set()
        for file in files:
            out = subprocess.run(
                ["fc-scan", "--format", "%{family}\t%{style}\t%{postscriptname}\n", str(file)],
                check=True, capture_output=True, text=True).stdout.splitlines()
            self.assertEqual(len(out), 1, file)
            family, style, postscript = out[0].split("\t")
            families.update(family.split(","))
            with self.subTest(file=file.name):
                self.assertEqual(f"{family}-{style.replace(' ', '')}.ttf", file.name)
                self.assertEqual(postscript, file.stem)
        self.assertEqual(families, set(FAMILIES))

    def test_names_keep_no_reserved_font_name(self):
        for (family, style), font in self.fonts.items():
            with self.subTest(family=family, style=style):
                name = font["name"]
                full = family if style == "Regular" else f"{family} {STYLES[style]}"
                self.assertEqual(name.getDebugName(1), family)
                self.assertEqual(name.getDebugName(2), STYLES[style])
                self.assertEqual(name.getDebugName(4), full)
                self.assertEqual(name.getDebugName(6), f"{family}-{style}")
                for record in name.names:
                    if record.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22):
                        text = record.toUnicode()
                        self.assertNotIn("charis", text.lower(), record.nameID)
                        self.assertNotIn("SIL", text, record.nameID)
                # The copyright and the licence of the original stay.
                self.assertIn("SIL International", name.getDebugName(0))
                self.assertIn("Open Font License", name.getDebugName(13))
                self.assertIn("OFL", name.getDebugName(14))

    def test_no_table_can_substitute_glyphs(self):
        for (family, style), font in self.fonts.items():
            for tag in ("GSUB", "morx", "mort", "Silf", "Glat", "Gloc"):
                self.assertNotIn(tag, font, f"{family}-{style}")

    def test_nasal_vowels_are_composites_of_vowel_and_tilde(self):
        for style in STYLES:
            font = self.fonts[("Ortavine", style)]
            src = self.sources[style]
            src_cmap = src.getBestCmap()
            glyf = font["glyf"]
            slant = abs(math.tan(math.radians(font["post"].italicAngle)))
            for code, vowel in NASALS.items():
                with self.subTest(style=style, code=code):
                    name = font.getBestCmap()[ord(code)]
                    glyph = glyf[name]
                    self.assertTrue(glyph.isComposite())
                    parts = [c.glyphName for c in glyph.components]
                    self.assertEqual(parts, [src_cmap[ord(vowel)], src_cmap[0x0303]])
                    base, tilde = glyph.components
                    self.assertEqual((base.x, base.y), (0, 0))
                    self.assertFalse(hasattr(base, "transform"))
                    self.assertEqual(font["hmtx"][name][0], src["hmtx"][src_cmap[ord(vowel)]][0])
                    # The tilde as placed: as wide as in the source, at most
                    # twice as tall, its bottom where the source puts it.
                    (sx, rx), (ry, sy) = getattr(tilde, "transform", [[1, 0], [0, 1]])
                    self.assertEqual((sx, rx, ry), (1, 0, 0))
                    self.assertTrue(1 <= sy <= 2, sy)
                    v, t = glyf[base.glyphName], glyf[tilde.glyphName]
                    t_bottom = t.yMin * sy + tilde.y
                    t_top = t.yMax * sy + tilde.y
                    self.assertAlmostEqual(t_bottom, t.yMin, delta=1)
                    self.assertGreater(t_bottom, v.yMax * 0.8)  # above, not through it
                    # Centred over the vowel; in italics leaning right with
                    # the slant, by at most the slant over the height.
                    v_mid = (v.xMin + v.xMax) / 2
                    t_mid = (t.xMin + t.xMax) / 2 + tilde.x
                    lean = slant * ((t_bottom + t_top) / 2 - (v.yMin + v.yMax) / 2)
                    self.assertGreaterEqual(t_mid - v_mid, -1)
                    self.assertLessEqual(t_mid - v_mid, lean + 1)
                    if slant:
                        self.assertGreater(t_mid - v_mid, lean / 2)

    def test_data_file_and_fonts_agree(self):
        lines = [line.split("\t") for line in
                 Path(ARGS.symbols).read_text(encoding="utf-8").splitlines()
                 if line and not line.startswith("#")]
        self.assertEqual(len(lines), 42 + 41)
        for family, code, symbol in lines:
            for style in STYLES:
                glyph = self.fonts[(family, style)].getBestCmap()[ord(code)]
                src_cmap = self.sources[style].getBestCmap()
                with self.subTest(family=family, code=code, style=style):
                    if len(symbol) == 1:
                        self.assertEqual(glyph, src_cmap[ord(symbol)])
                    else:
                        parts = [c.glyphName for c in
                                 self.fonts[(family, style)]["glyf"][glyph].components]
                        self.assertEqual(parts, [src_cmap[ord(s)] for s in symbol])

    def test_every_other_character_keeps_its_glyph(self):
        # Real IPA pasted into the field is drawn as in the source font: the
        # fonts cover every character it covers (2448 in Charis SIL 6.101),
        # and only the codes of their keyboard are drawn differently.
        codes = {family: set() for family in FAMILIES}
        for line in Path(ARGS.symbols).read_text(encoding="utf-8").splitlines():
            if line and not line.startswith("#"):
                family, code, _ = line.split("\t")
                codes[family].add(ord(code))
        for (family, style), font in self.fonts.items():
            with self.subTest(family=family, style=style):
                built_cmap = font.getBestCmap()
                src_cmap = self.sources[style].getBestCmap()
                self.assertEqual(set(built_cmap), set(src_cmap))
                changed = {c for c in src_cmap if built_cmap[c] != src_cmap[c]}
                self.assertLessEqual(changed, codes[family])
                # Mark positioning stays, so a tilde typed after its vowel
                # sits over it.
                self.assertIn("GPOS", font)
                self.assertIn("GDEF", font)

    def test_licence_lies_beside_the_fonts(self):
        text = (Path(ARGS.fonts_dir) / "OFL.txt").read_text(encoding="utf-8")
        self.assertIn("SIL OPEN FONT LICENSE Version 1.1", text)
        self.assertIn('Reserved Font Names "Charis" and "SIL"', text)
        self.assertIn("Ortavine", text)

    def test_a_second_build_gives_the_same_bytes(self):
        modified = {font["head"].modified for font in self.fonts.values()}
        self.assertEqual(len(modified), 1)
        epoch = modified.pop() - SECONDS_1904_TO_1970
        with tempfile.TemporaryDirectory() as folder:
            env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch), TZ="Pacific/Kiritimati")
            subprocess.run([sys.executable, ARGS.build_script, "--source-dir", ARGS.source_dir,
                            "--symbols", ARGS.symbols, "--output-dir", folder],
                           check=True, env=env)
            for family in FAMILIES:
                for style in STYLES:
                    again = (Path(folder) / f"{family}-{style}.ttf").read_bytes()
                    self.assertTrue(again == built(family, style).read_bytes(),
                                    f"{family}-{style} differs")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--fonts-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-script", required=True)
    parser.add_argument("--symbols", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
