# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop for driving the real klavoria program from outside: an
Xvfb of its own (found with -displayfd), a fresh home whose fontconfig sees
the built phonetic fonts besides the system's, and small helpers over xdotool
and xclip. Waiting is always for an event, with a time limit."""

import argparse
import os
import shutil
import subprocess
import sys
import time
import unittest
from pathlib import Path

SKIPPED = 77
STYLES = ("Regular", "Bold", "Italic", "BoldItalic")
MAIN_CONTENT = (720, 520)
# The "Fichier" menu, in the menu bar above the content area, and how many
# times Down reaches each of its items.
FILE_MENU = (25, -10)
ABOUT_ITEM = 1
PREFERENCES_ITEM = 2


def require(*tools):
    for tool in tools:
        if not shutil.which(tool):
            print(f"{tool} is not installed: skipped")
            sys.exit(SKIPPED)


def start_xvfb():
    """Starts Xvfb on a display it chooses; returns (process, ":N"). It must
    not reset when its last client goes, or the next one may find no server."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("Xvfb did not start")
    return xvfb, f":{number}"


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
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
        fonts = self.root / "fonts"
        fonts.mkdir()
        for family in ("Ortavine", "OrtavineGB"):
            for style in STYLES:
                shutil.copy(Path(fonts_dir) / f"{family}-{style}.ttf", fonts)
        self.home = self.root / "home"
        self.config = self.home / ".config"
        self.data = self.home / ".local/share"
        for folder in (self.config, self.data):
            folder.mkdir(parents=True)
        fonts_conf = self.root / "fonts.conf"
        fonts_conf.write_text(
            '<?xml version="1.0"?>\n<fontconfig>\n'
            '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
            f'  <dir>{fonts}</dir>\n  <cachedir>{self.root / "cache"}</cachedir>\n'
            '</fontconfig>\n', encoding="utf-8")
        runtime = self.root / "runtime"
        runtime.mkdir(mode=0o700)
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("XDG_", "QT_", "DBUS_", "AT_SPI"))
                    and key not in ("FONTCONFIG_FILE", "FONTCONFIG_PATH", "SESSION_MANAGER")}
        self.env.update(HOME=str(self.home), XDG_CONFIG_HOME=str(self.config),
                        XDG_DATA_HOME=str(self.data), XDG_CACHE_HOME=str(self.home / ".cache"),
                        XDG_RUNTIME_DIR=str(runtime), FONTCONFIG_FILE=str(fonts_conf),
                        DISPLAY=display, QT_QPA_PLATFORM="xcb", LANG="C.UTF-8")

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
