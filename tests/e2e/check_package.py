# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the Debian package of the build with cpack, in a folder of its own,
and checks it: lintian finds no error, it depends on what the program needs
to run as intended, its menu entry names /usr/bin/klavoria, and the program
unpacked from it (dpkg-deb -x) opens its main window under Xvfb with the
phonetic fonts of that unpacked tree alone. Exits 77 (skipped) without
cpack's or the checks' tools."""

import argparse
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import xsession

SKIPPED = 77
APP_ID = "org.klavoria.Klavoria"
MAIN_CONTENT_WIDTH = 720
MAIN_MIN_HEIGHT = 480  # the alert is 240 high
# Found by dpkg-shlibdeps in the program itself.
LIBRARIES = ("libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6printsupport6")

ARGS = None


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        work = Path(cls.folder.name)
        made = subprocess.run([ARGS.cpack, "-G", "DEB", "--config", str(Path(ARGS.build_dir) / "CPackConfig.cmake"),
                               "-B", str(work / "package")], capture_output=True, text=True)
        if made.returncode != 0:
            cls.folder.cleanup()
            raise AssertionError(f"cpack failed:\n{made.stdout}{made.stderr}")
        (cls.deb,) = (work / "package").glob("klavoria_*.deb")
        cls.root = work / "root"
        subprocess.run(["dpkg-deb", "-x", str(cls.deb), str(cls.root)], check=True)
        cls.work = work

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", str(self.deb), name], check=True,
                              capture_output=True, text=True).stdout.strip()

    def test_lintian_finds_no_error(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed")
        result = subprocess.run(["lintian", "--info", str(self.deb)], capture_output=True, text=True)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_depends_on_what_running_needs(self):
        depends = {re.split(r"[ (]", alternative.strip())[0]
                   for dependency in self.field("Depends").split(",")
                   for alternative in dependency.split("|")}
        listed = subprocess.run(["bash", ARGS.deps, "--print", "run"], check=True,
                                capture_output=True, text=True).stdout.split()
        for package in ["qt6-translations-l10n", "fontconfig", "libespeak-ng1", "espeak-ng-data"] + listed:
            self.assertIn(package, depends)
        for library in LIBRARIES:
            self.assertIn(library, depends)

    def test_menu_entry_names_the_installed_program(self):
        entry = self.root / f"usr/share/applications/{APP_ID}.desktop"
        lines = entry.read_text(encoding="utf-8").splitlines()
        self.assertIn("Exec=/usr/bin/klavoria", lines)
        if shutil.which("desktop-file-validate"):
            result = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_program_from_the_unpacked_package_opens_its_main_window(self):
        for tool in ("Xvfb", "xdotool", "xwininfo"):
            if not shutil.which(tool):
                self.skipTest(f"{tool} is not installed")
        fonts = self.root / "usr/share/fonts/truetype/klavoria"
        self.assertEqual(len(list(fonts.glob("Ortavine*.ttf"))), 8)
        xvfb, display = xsession.start_xvfb()
        try:
            session = self.work / "session"
            session.mkdir()
            env = xsession.fresh_environment(session, display, [fonts])

            def is_main_window(sizes):
                return len(sizes) == 1 and sizes[0][0] >= MAIN_CONTENT_WIDTH and sizes[0][1] > MAIN_MIN_HEIGHT

            sizes, status, output = xsession.windows_once(
                [str(self.root / "usr/bin/klavoria")], env, display, is_main_window)
        finally:
            xsession.stop(xvfb)
        self.assertIsNone(status, f"the program ended by itself:\n{output}")
        self.assertTrue(is_main_window(sizes), f"visible windows: {sizes}\n{output}")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--deps", required=True)
    ARGS, rest = parser.parse_known_args()
    for tool in ("dpkg-deb", "dpkg-shlibdeps"):
        if not shutil.which(tool):
            print(f"{tool} is not installed: skipped")
            sys.exit(SKIPPED)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
