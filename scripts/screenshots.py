#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Takes the screenshots of the README and the guide from the real program,
on a private X server, in a fresh home, with the phonetic fonts of a build:

    scripts/screenshots.py [--build-dir build-tests] [--out docs]

Writes screenshot-main.png (the main window with a transcription),
screenshot-phonetic-typing.png (phonetic typing on) and screenshot-guide.png
(the guide) and screenshot-ipa-chart.png (the IPA chart). Needs xvfb, xdotool and imagemagick (the test list of
scripts/deps.sh)."""

import argparse
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
import xsession  # noqa: E402

# Time for the program to draw what it was just sent: the pictures are for
# people, and nothing is decided by them.
SETTLE = 0.8


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default="build-tests")
    parser.add_argument("--out", default="docs")
    args = parser.parse_args()
    build = Path(args.build_dir).resolve()
    out = Path(args.out).resolve()
    out.mkdir(parents=True, exist_ok=True)

    xvfb, display = xsession.start_xvfb()
    try:
        with tempfile.TemporaryDirectory() as root:
            env = xsession.fresh_environment(root, display, [build / "fonts"])
            program = subprocess.Popen([str(build / "klavoria")], env=env)
            try:
                take(env, program.pid, out)
            finally:
                xsession.stop(program)
    finally:
        xsession.stop(xvfb)


def run(env, *command):
    return subprocess.run(command, env=env, check=True, capture_output=True, text=True).stdout


def window_named(env, pid, name=None):
    """Waits up to 30 s for the process's visible window with that name, or
    for its first one."""
    deadline = time.monotonic() + 30
    named = ["--name", f"^{name}$"] if name else []
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid)]
                               + named, env=env, capture_output=True, text=True)
        if found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.1)
    sys.exit(f"no window named {name!r}")


def shoot(env, window, path):
    time.sleep(SETTLE)
    # From the screen, where the window is drawn: a window just mapped can
    # still be black in its own contents.
    geometry = dict(line.split("=", 1) for line in
                    run(env, "xdotool", "getwindowgeometry", "--shell", window).split())
    crop = f"{geometry['WIDTH']}x{geometry['HEIGHT']}+{geometry['X']}+{geometry['Y']}"
    run(env, "import", "-window", "root", "-crop", crop, "+repage", str(path))
    print(f"wrote {path}")


def take(env, pid, out):
    # The main window's title is empty.
    main = window_named(env, pid)
    # No window manager here: the window takes the keyboard focus itself.
    subprocess.run(["xdotool", "windowfocus", main], env=env, capture_output=True)
    run(env, "xdotool", "type", "--delay", "30", "Bonjour ")
    # The transcription through phonetic typing, as a user without a mouse.
    run(env, "xdotool", "key", "ctrl+shift+p")
    run(env, "xdotool", "type", "--delay", "30", "[bIjUr]")
    run(env, "xdotool", "key", "ctrl+shift+p")
    shoot(env, main, out / "screenshot-main.png")

    run(env, "xdotool", "key", "ctrl+shift+p")
    shoot(env, main, out / "screenshot-phonetic-typing.png")
    run(env, "xdotool", "key", "ctrl+shift+p")

    run(env, "xdotool", "key", "F1")
    guide = window_named(env, pid, "Guide de Klavoria")
    shoot(env, guide, out / "screenshot-guide.png")
    run(env, "xdotool", "key", "Escape")

    subprocess.run(["xdotool", "windowfocus", main], env=env, capture_output=True)
    run(env, "xdotool", "key", "ctrl+shift+a")
    chart = window_named(env, pid, "Tableau de l'API")
    shoot(env, chart, out / "screenshot-ipa-chart.png")


if __name__ == "__main__":
    main()
