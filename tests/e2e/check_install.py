# SPDX-License-Identifier: GPL-3.0-or-later
"""Installs the build for a user of a fresh home, as the README's run command
does (prefix ~/.local, then fc-cache and update-mime-database), checks what
arrived, then removes it with the README's removal commands and checks that
nothing of Klavoria is left."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ARGS = None
APP_ID = "org.klavoria.Klavoria"
MIME_TYPE = "application/x-klavoria-preferences"
EXPECTED = [
    "bin/klavoria",
    "lib/klavoria/plugins/klavoria_audio.so",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    f"share/mime/packages/{APP_ID}.xml",
    "share/icons/hicolor/256x256/apps/klavoria.png",
    "share/klavoria/phonetic-symbols.tsv",
    "share/fonts/truetype/klavoria/OFL.txt",
] + [f"share/fonts/truetype/klavoria/{family}-{style}.ttf"
     for family in ("Ortavine", "OrtavineGB")
     for style in ("Regular", "Bold", "Italic", "BoldItalic")]

# The README's removal steps, run from the checkout with `build` as the build
# folder; here the build folder is the one under test.
REMOVAL = """
xargs -d '\\n' rm -f -- < "$BUILD/install_manifest.txt"
rmdir ~/.local/share/fonts/truetype/klavoria ~/.local/share/klavoria ~/.local/share/doc/klavoria
rmdir ~/.local/lib/klavoria/plugins ~/.local/lib/klavoria
fc-cache -f ~/.local/share/fonts
update-mime-database ~/.local/share/mime
"""


def run(command, env, **kwargs):
    return subprocess.run(command, env=env, check=True, capture_output=True, text=True, **kwargs)


class InstallForUser(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.home = Path(self.folder.name)
        self.prefix = self.home / ".local"
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith("XDG_") and key not in ("FONTCONFIG_FILE", "FONTCONFIG_PATH")}
        self.env["HOME"] = str(self.home)
        run([ARGS.cmake, "--install", ARGS.build_dir, "--prefix", str(self.prefix)], self.env)
        # As the run command does after installing.
        run(["fc-cache", "-f", str(self.prefix / "share/fonts")], self.env)
        run(["update-mime-database", str(self.prefix / "share/mime")], self.env)

    def tearDown(self):
        self.folder.cleanup()

    def families(self):
        listed = run(["fc-list", "--format", "%{family}\n"], self.env).stdout.split("\n")
        return {name for line in listed for name in line.split(",")}

    def test_install_then_remove(self):
        for path in EXPECTED:
            self.assertTrue((self.prefix / path).is_file(), path)
        self.assertTrue(os.access(self.prefix / "bin/klavoria", os.X_OK))

        # fontconfig finds both families in ~/.local/share/fonts.
        self.assertTrue({"Ortavine", "OrtavineGB"} <= self.families())
        # The preferences file type, under its French comment.
        globs = (self.prefix / "share/mime/globs2").read_text(encoding="utf-8")
        self.assertIn(f"{MIME_TYPE}:*.klav", globs)
        described = (self.prefix / f"share/mime/{MIME_TYPE}.xml").read_text(encoding="utf-8")
        self.assertIn("<comment>Préférences</comment>", described)

        env = dict(self.env, BUILD=ARGS.build_dir)
        run(["bash", "-euc", REMOVAL], env)
        left = [str(p.relative_to(self.prefix)) for p in self.prefix.rglob("*")
                if p.is_file() and not str(p.relative_to(self.prefix)).startswith("share/mime/")]
        self.assertEqual(left, [])
        self.assertFalse((self.prefix / "share/fonts/truetype/klavoria").exists())
        self.assertFalse((self.prefix / "lib/klavoria").exists())
        self.assertFalse({"Ortavine", "OrtavineGB"} & self.families())
        globs = (self.prefix / "share/mime/globs2").read_text(encoding="utf-8")
        self.assertNotIn("klav", globs)

    def test_desktop_entry_is_valid(self):
        if not shutil.which("desktop-file-validate"):
            self.skipTest("desktop-file-validate is not installed")
        entry = self.prefix / f"share/applications/{APP_ID}.desktop"
        result = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout.strip(), "")
        text = entry.read_text(encoding="utf-8")
        self.assertIn("Icon=klavoria\n", text)
        self.assertIn("Exec=klavoria\n", text)
        self.assertIn("Categories=Education;", text)

    def test_metainfo_is_valid(self):
        if not shutil.which("appstreamcli"):
            self.skipTest("appstreamcli is not installed")
        metainfo = self.prefix / f"share/metainfo/{APP_ID}.metainfo.xml"
        result = subprocess.run(["appstreamcli", "validate", "--no-net", str(metainfo)],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build-dir", required=True)
    ARGS, rest = parser.parse_known_args()
    for tool in ("fc-cache", "fc-list", "update-mime-database"):
        if not shutil.which(tool):
            print(f"{tool} is not installed: skipped")
            sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
