# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop for driving the real klavoria program from outside: an
Xvfb of its own (found with -displayfd), a fresh home whose fontconfig sees
the built phonetic fonts besides the system's, and small helpers over xdotool
and xclip. Waiting is always for an event, with a time limit."""

import argparse
import shutil
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
import xsession  # noqa: E402

SKIPPED = 77
MAIN_CONTENT = (720, 520)
# The "Fichier" menu, in the menu bar above the content area, and how many
# times Down reaches each of its items.
FILE_MENU = (25, -10)
ABOUT_ITEM = 1
PREFERENCES_ITEM = 2

start_xvfb = xsession.start_xvfb


def require(*tools):
    for tool in tools:
        if not shutil.which(tool):
            print(f"{tool} is not installed: skipped")
            sys.exit(SKIPPED)


def stop(process):
    if process.poll() is None:
        xsession.stop(process)
    for stream in (process.stdout, process.stderr):
        if stream:
            stream.close()


def wait_for(predicate, timeout, what):
    """Polls predicate until it gives a true value, which it returns."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


class Machine:
    """A fresh home on the private display, with both phonetic fonts."""

    def __init__(self, root, display, fonts_dir):
        self.root = Path(root)
        self.env = xsession.fresh_environment(self.root, display, [fonts_dir])
        self.env = {key: value for key, value in self.env.items()
                    if not key.startswith(("DBUS_", "AT_SPI")) and key != "SESSION_MANAGER"}
        self.home = Path(self.env["HOME"])
        self.config = Path(self.env["XDG_CONFIG_HOME"])
        self.data = Path(self.env["XDG_DATA_HOME"])
        for folder in (self.config, self.data):
            folder.mkdir(parents=True, exist_ok=True)
        runtime = self.root / "runtime"
        runtime.mkdir(mode=0o700)
        self.env["XDG_RUNTIME_DIR"] = str(runtime)

    @property
    def prefs(self):
        return self.config / "Prefs Klavoria.klav"

    @property
    def recovery(self):
        return self.data / "Klavoria" / "texte-a-recuperer.html"

    def run(self, *command, check=True, **kwargs):
        return subprocess.run(command, env=self.env, capture_output=True, text=True, check=check,
                              timeout=30, **kwargs)

    def start(self, klavoria, **kwargs):
        return subprocess.Popen([klavoria], env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, **kwargs)

    def windows(self, pid):
        """{window id: (width, height)} of the visible top-level windows of pid."""
        found = self.run("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False)
        sizes = {}
        for window in found.stdout.split():
            info = self.run("xwininfo", "-id", window, check=False).stdout
            fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
            if "Width" in fields:
                sizes[window] = (int(fields["Width"]), int(fields["Height"]))
        return sizes

    def main_window(self, program, timeout=20):
        def found():
            if program.poll() is not None:
                raise AssertionError(f"the program ended: {program.stderr.read().decode(errors='replace')}")
            for window, (width, height) in self.windows(program.pid).items():
                if width >= MAIN_CONTENT[0] and height >= MAIN_CONTENT[1]:
                    return window, height - MAIN_CONTENT[1]
            return None
        # The menu bar is the height above the fixed content area.
        return wait_for(found, timeout, "the main window")

    def other_window(self, program, main, timeout=10):
        def found():
            others = [w for w in self.windows(program.pid) if w != main]
            return others[0] if others else None
        return wait_for(found, timeout, "a second window")

    def key(self, window, *keys):
        self.run("xdotool", "windowfocus", "--sync", window)
        self.run("xdotool", "key", "--clearmodifiers", "--delay", "30", *keys)

    def type(self, window, text):
        self.run("xdotool", "windowfocus", "--sync", window)
        self.run("xdotool", "type", "--delay", "30", text)

    def click(self, window, x, y):
        self.run("xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1")

    def open_from_file_menu(self, program, window, menu_height, item):
        """Picks an item of the "Fichier" menu with the keyboard; returns the
        window that it opened."""
        x, y = FILE_MENU
        self.click(window, x, menu_height + y)
        menu = self.other_window(program, window)
        self.key(menu, *(["Down"] * item), "Return")
        return wait_for(lambda: [w for w in self.windows(program.pid) if w != window], 10,
                        "the window the menu opens")[0]

    def clipboard(self, target, selection="clipboard"):
        result = self.run("xclip", "-selection", selection, "-t", target, "-o", check=False)
        return result.stdout if result.returncode == 0 else None


def run_tests(configure, tools=(), probe=None):
    """Runs the unittest cases of the calling script on a private display:
    parses --klavoria and --fonts-dir, skips (77) without the tools or when
    probe() gives a reason, hands (arguments, display) to configure, and exits
    0, 1, or 77 when every case was skipped."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--klavoria", required=True)
    parser.add_argument("--fonts-dir", required=True)
    args, rest = parser.parse_known_args()
    require("Xvfb", "xdotool", "xwininfo", "xclip", *tools)
    reason = probe() if probe else None
    if reason:
        print(f"{reason}: skipped")
        sys.exit(SKIPPED)
    xvfb, display = start_xvfb()
    configure(args, display)
    try:
        result = unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2,
                               exit=False).result
    finally:
        stop(xvfb)
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(SKIPPED)
    sys.exit(0 if result.wasSuccessful() else 1)
