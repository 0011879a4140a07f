# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the real klavoria program under Xvfb, in a fresh home, with both
phonetic fonts, one of them or none installed (a private fontconfig
configuration), and checks which window it opens: the main window with both
fonts, the missing-font alert otherwise. Exits 77 (skipped) without Xvfb."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

SKIPPED = 77
STYLES = ("Regular", "Bold", "Italic", "BoldItalic")
ALERT_SIZE = (523, 240)
MAIN_CONTENT_WIDTH = 720

ARGS = None
DISPLAY = None


def start_xvfb():
    """Starts Xvfb on a free display; returns (process, ':N')."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("Xvfb did not start")
    return xvfb, f":{number}"


def private_machine(root, families):
    """A home and a fontconfig configuration where exactly these phonetic
    families are installed, besides the system's fonts."""
    fonts = root / "fonts"
    fonts.mkdir()
    for family in families:
        for style in STYLES:
            shutil.copy(Path(ARGS.fonts_dir) / f"{family}-{style}.ttf", fonts)
    home = root / "home"
    home.mkdir()
    config = root / "fonts.conf"
    config.write_text(
        '<?xml version="1.0"?>\n<fontconfig>\n'
        '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
        f'  <dir>{fonts}</dir>\n  <cachedir>{root / "cache"}</cachedir>\n'
        '</fontconfig>\n', encoding="utf-8")
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("XDG_", "QT_")) and key not in ("FONTCONFIG_FILE", "FONTCONFIG_PATH")}
    env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
               XDG_DATA_HOME=str(home / ".local/share"), XDG_CACHE_HOME=str(home / ".cache"),
               FONTCONFIG_FILE=str(config), DISPLAY=DISPLAY, QT_QPA_PLATFORM="xcb",
               LANG="fr_FR.UTF-8")
    return env


def visible_windows(pid):
    """(width, height) of every visible top-level window of the process."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True, env=dict(os.environ, DISPLAY=DISPLAY))
    sizes = []
    for window in found.stdout.split():
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True,
                              env=dict(os.environ, DISPLAY=DISPLAY)).stdout
        fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        sizes.append((int(fields["Width"]), int(fields["Height"])))
    return sizes


def first_windows(families):
    """Starts the program and returns the sizes of the windows it first shows."""
    with tempfile.TemporaryDirectory() as folder:
        env = private_machine(Path(folder), families)
        program = subprocess.Popen([ARGS.klavoria], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        try:
            deadline = time.monotonic() + 20
            sizes = []
            while not sizes and time.monotonic() < deadline and program.poll() is None:
                time.sleep(0.2)
                sizes = visible_windows(program.pid)
            if sizes:
                time.sleep(0.5)  # let a window that is still mapping settle
                sizes = visible_windows(program.pid)
            return sizes, program.poll()
        finally:
            program.terminate()
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()


class FirstWindow(unittest.TestCase):
    def check(self, families, expect_main):
        sizes, exit_status = first_windows(families)
        self.assertIsNone(exit_status, "the program ended by itself")
        self.assertEqual(len(sizes), 1, f"visible windows: {sizes}")
        width, height = sizes[0]
        if expect_main:
            self.assertGreaterEqual(width, MAIN_CONTENT_WIDTH)
            self.assertGreater(height, ALERT_SIZE[1] * 2)
        else:
            self.assertEqual((width, height), ALERT_SIZE)

    def test_both_fonts_open_the_main_window(self):
        self.check(["Ortavine", "OrtavineGB"], expect_main=True)

    def test_french_font_alone_opens_the_alert(self):
        self.check(["Ortavine"], expect_main=False)

    def test_english_font_alone_opens_the_alert(self):
        self.check(["OrtavineGB"], expect_main=False)

    def test_no_phonetic_font_opens_the_alert(self):
        self.check([], expect_main=False)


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
    xvfb, DISPLAY = start_xvfb()
    try:
        result = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    finally:
        xvfb.terminate()
        xvfb.wait()
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
