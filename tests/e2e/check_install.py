# SPDX-License-Identifier: GPL-3.0-or-later
"""Installs the build for the user of a fresh home with scripts/install.sh,
as the README's run command does, checks what arrived and that the desktop
finds the menu entry's program under the PATH of a fresh login, then
removes it with scripts/uninstall.sh and checks that nothing of Klavoria is
left, and that what is not Klavoria's stays."""

import argparse
import json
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
    "share/klavoria/installed-files",
    "share/klavoria/installed-folders",
    "share/doc/klavoria/copyright",
    "share/doc/klavoria/changelog.gz",
    "share/man/man1/klavoria.1.gz",
    "share/fonts/truetype/klavoria/OFL.txt",
] + [f"share/fonts/truetype/klavoria/{family}-{style}.ttf"
     for family in ("Ortavine", "OrtavineGB")
     for style in ("Regular", "Bold", "Italic", "BoldItalic")]

# What Debian's /etc/profile gives a user, and ~/.profile keeps, when
# ~/.local/bin did not exist at login.
LOGIN_PATH = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"

# Reads the menu entry with GLib's own loader, as the desktop does: by file
# and by its id among the applications folders; None when GLib refuses it.
GLIB_LOADER = """
import json, sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib
def argv(info):
    return GLib.shell_parse_argv(info.get_commandline())[1] if info else None
print(json.dumps({"by_file": argv(Gio.DesktopAppInfo.new_from_filename(sys.argv[1])),
                  "by_id": argv(Gio.DesktopAppInfo.new(sys.argv[2]))}))
"""


class FreshHome:
    """A home of its own, with nothing in it, under a name that may hold
    spaces and quotes; fontconfig writes its cache outside it."""

    def __init__(self, name="home"):
        self.folder = tempfile.TemporaryDirectory()
        root = Path(self.folder.name)
        self.home = root / name
        self.home.mkdir()
        self.prefix = self.home / ".local"
        config = root / "fonts.conf"
        config.write_text(
            '<?xml version="1.0"?>\n<fontconfig>\n'
            f'  <cachedir>{root / "fontconfig-cache"}</cachedir>\n'
            '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
            '</fontconfig>\n', encoding="utf-8")
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith("XDG_") and key not in ("FONTCONFIG_FILE", "FONTCONFIG_PATH")}
        self.env.update(HOME=str(self.home), FONTCONFIG_FILE=str(config), LANG="C.UTF-8")

    def cleanup(self):
        self.folder.cleanup()

    def script(self, name, *args, check=True):
        return subprocess.run(["bash", str(Path(ARGS.scripts_dir) / name), *args], env=self.env,
                              check=check, capture_output=True, text=True)

    def install(self):
        return self.script("install.sh", ARGS.build_dir)

    def uninstall(self, *args, check=True):
        return self.script("uninstall.sh", *args, check=check)

    def tree(self):
        return {str(p.relative_to(self.home)) for p in self.home.rglob("*")}

    def font_files(self):
        listed = subprocess.run(["fc-list", "--format", "%{family}\t%{file}\n"], env=self.env,
                                check=True, capture_output=True, text=True).stdout
        return {tuple(line.split("\t", 1)) for line in listed.splitlines()
                if line.split("\t", 1)[-1].startswith(str(self.prefix) + "/")}

    def menu_entry(self):
        entry = self.prefix / f"share/applications/{APP_ID}.desktop"
        result = subprocess.run(["/usr/bin/python3", "-c", GLIB_LOADER, str(entry), f"{APP_ID}.desktop"],
                                env=dict(self.env, PATH=LOGIN_PATH), check=True,
                                capture_output=True, text=True)
        return json.loads(result.stdout)


class InstallForUser(unittest.TestCase):
    def fresh(self, name="home"):
        home = FreshHome(name)
        self.addCleanup(home.cleanup)
        return home

    def test_install_then_remove(self):
        for name in ("home", "Jean d'Arc (école) $HOME"):
            with self.subTest(home=name):
                home = self.fresh(name)
                home.install()
                for path in EXPECTED:
                    self.assertTrue((home.prefix / path).is_file(), path)
                self.assertTrue(os.access(home.prefix / "bin/klavoria", os.X_OK))
                # fontconfig finds both families in ~/.local/share/fonts.
                families = {family for family, _ in home.font_files()}
                self.assertTrue({"Ortavine", "OrtavineGB"} <= families, families)
                # The preferences file type, under its French comment.
                globs = (home.prefix / "share/mime/globs2").read_text(encoding="utf-8")
                self.assertIn(f"{MIME_TYPE}:*.klav", globs)
                described = (home.prefix / f"share/mime/{MIME_TYPE}.xml").read_text(encoding="utf-8")
                self.assertIn("<comment>Préférences</comment>", described)

                home.uninstall()
                self.assertEqual(home.tree(), set())
                self.assertEqual(home.font_files(), set())

    def test_menu_entry_starts_the_program_without_local_bin_on_path(self):
        if subprocess.run(["/usr/bin/python3", "-c", "import gi"]).returncode != 0:
            self.skipTest("python3-gi is not installed")
        for name in ("home", "Jean d'Arc (école) $HOME"):
            with self.subTest(home=name):
                home = self.fresh(name)
                home.install()
                program = str(home.prefix / "bin/klavoria")
                self.assertEqual(home.menu_entry(), {"by_file": [program], "by_id": [program]})

    def test_menu_entry_and_metainfo_are_valid(self):
        home = self.fresh()
        home.install()
        for tool, command in (
                ("desktop-file-validate", [str(home.prefix / f"share/applications/{APP_ID}.desktop")]),
                ("appstreamcli", ["validate", "--no-net",
                                  str(home.prefix / f"share/metainfo/{APP_ID}.metainfo.xml")])):
            with self.subTest(tool=tool):
                if not shutil.which(tool):
                    self.skipTest(f"{tool} is not installed")
                result = subprocess.run([tool] + command, capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        text = (home.prefix / f"share/applications/{APP_ID}.desktop").read_text(encoding="utf-8")
        self.assertIn("Icon=klavoria\n", text)
        self.assertIn("Categories=Education;", text)

    def test_what_is_not_ours_stays(self):
        home = self.fresh()
        theirs = {
            "bin/other": "#!/bin/sh\n",
            "share/applications/other.desktop": "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n",
            "share/fonts/other/readme.txt": "not a font\n",
            "share/klavoria-notes.txt": "mine\n",
            "share/mime/packages/other.xml":
                '<?xml version="1.0"?>\n<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">\n'
                '  <mime-type type="application/x-other"><glob pattern="*.other"/></mime-type>\n</mime-info>\n',
        }
        for path, text in theirs.items():
            (home.prefix / path).parent.mkdir(parents=True, exist_ok=True)
            (home.prefix / path).write_text(text, encoding="utf-8")
        (home.prefix / "share/icons").mkdir()  # an empty folder the user made
        subprocess.run(["update-mime-database", str(home.prefix / "share/mime")], env=home.env, check=True)
        before = home.tree()

        home.install()
        home.uninstall()
        self.assertEqual(home.tree(), before)
        globs = (home.prefix / "share/mime/globs2").read_text(encoding="utf-8")
        self.assertIn("application/x-other:*.other", globs)
        self.assertNotIn("klav", globs)

    def test_installing_twice_then_removing_leaves_nothing(self):
        home = self.fresh()
        home.install()
        home.install()
        home.uninstall()
        self.assertEqual(home.tree(), set())

    def test_preferences_go_only_when_asked(self):
        # The user's own data: the preferences, and the text kept for
        # recovery, which the program writes once installed.
        # The single file of earlier versions, one left by a program with its
        # lock, and one set aside.
        kept_names = ("texte-a-recuperer.html", "texte-a-recuperer-4242-x1.html",
                      "texte-a-recuperer-4242-x1.lock", "texte-mis-de-cote-4242-x1.html")
        kept_text = {".local", ".local/share", ".local/share/Klavoria"} | {
            ".local/share/Klavoria/" + name for name in kept_names}
        for args, kept in (([], True), (["--preferences"], False)):
            with self.subTest(args=args):
                home = self.fresh()
                preferences = home.home / ".config/Prefs Klavoria.klav"
                preferences.parent.mkdir()
                preferences.write_bytes(b"\x05Arial\x02\x00")
                home.install()
                text = home.home / ".local/share/Klavoria/texte-a-recuperer.html"
                text.parent.mkdir()
                for name in kept_names:
                    (text.parent / name).write_text("<html><body>bIjUr</body></html>", encoding="utf-8")
                removal = home.uninstall(*args)
                self.assertEqual(preferences.exists(), kept)
                self.assertEqual(text.exists(), kept)
                self.assertEqual(home.tree(), {".config", ".config/Prefs Klavoria.klav"} | kept_text
                                 if kept else {".config"})
                self.assertEqual(str(text) in removal.stdout, kept, removal.stdout)

    def test_list_naming_a_file_outside_the_prefix_removes_nothing(self):
        home = self.fresh()
        home.install()
        outside = home.home / "letter.txt"
        outside.write_text("Chère Madame\n", encoding="utf-8")
        receipt = home.prefix / "share/klavoria/installed-files"
        listed = receipt.read_text(encoding="utf-8")
        for wrong in (str(outside), str(home.prefix / "share/../../letter.txt")):
            with self.subTest(listed=wrong):
                receipt.write_text(listed + wrong + "\n", encoding="utf-8")
                result = home.uninstall(check=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("nothing removed", result.stderr)
                self.assertTrue(outside.is_file())
                self.assertTrue((home.prefix / "bin/klavoria").is_file())

    def test_removing_what_is_not_installed_says_so(self):
        home = self.fresh()
        result = home.uninstall(check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn("not installed", result.stderr)
        self.assertEqual(home.tree(), set())


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--scripts-dir", required=True)
    ARGS, rest = parser.parse_known_args()
    for tool in ("cmake", "fc-cache", "fc-list", "update-mime-database"):
        if not shutil.which(tool):
            print(f"{tool} is not installed: skipped")
            sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
