# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the real klavoria program under Xvfb, in a fresh home, with both
phonetic fonts, one of them or none installed (a private fontconfig
configuration), and checks which window it opens: the main window with both
fonts, the missing-font alert otherwise. Exits 77 (skipped) without Xvfb."""

import argparse
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

import xsession

SKIPPED = 77
STYLES = ("Regular", "Bold", "Italic", "BoldItalic")
ALERT_SIZE = (523, 240)
MAIN_CONTENT_WIDTH = 720

ARGS = None
DISPLAY = None


def is_main_window(sizes):
    return (len(sizes) == 1 and sizes[0][0] >= MAIN_CONTENT_WIDTH
            and sizes[0][1] > ALERT_SIZE[1] * 2)


def is_alert(sizes):
    return sizes == [ALERT_SIZE]


def first_windows(families, expected):
    """Starts the program where exactly these phonetic families are
    installed; returns the windows it shows once they are what was expected
    (or what it shows when it gives up waiting) and its exit status."""
    with tempfile.TemporaryDirectory() as folder:
        fonts = Path(folder) / "fonts"
        fonts.mkdir()
        for family in families:
            for style in STYLES:
                shutil.copy(Path(ARGS.fonts_dir) / f"{family}-{style}.ttf", fonts)
        env = xsession.fresh_environment(folder, DISPLAY, [fonts])
        return xsession.windows_once([ARGS.klavoria], env, DISPLAY, expected)


class FirstWindow(unittest.TestCase):
    def check(self, families, expected):
        sizes, exit_status, output = first_windows(families, expected)
        self.assertIsNone(exit_status, f"the program ended by itself:\n{output}")
        self.assertTrue(expected(sizes), f"visible windows: {sizes}\n{output}")

    def test_both_fonts_open_the_main_window(self):
        self.check(["Ortavine", "OrtavineGB"], is_main_window)

    def test_french_font_alone_opens_the_alert(self):
        self.check(["Ortavine"], is_alert)

    def test_english_font_alone_opens_the_alert(self):
        self.check(["OrtavineGB"], is_alert)

    def test_no_phonetic_font_opens_the_alert(self):
        self.check([], is_alert)


def main():
    global ARGS, DISPLAY
    parser = argparse.ArgumentParser()
    parser.add_argument("--klavoria", required=True)
    parser.add_argument("--fonts-dir", required=True)
    ARGS, rest = parser.parse_known_args()
    for tool in ("Xvfb", "xdotool", "xwininfo"):
        if not shutil.which(tool):
            print(f"{tool} is not installed: skipped")
            sys.exit(SKIPPED)
    xvfb, DISPLAY = xsession.start_xvfb()
    try:
        result = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    finally:
        xsession.stop(xvfb)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
