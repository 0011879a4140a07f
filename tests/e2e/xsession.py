# SPDX-License-Identifier: GPL-3.0-or-later
"""What the end-to-end checks share to start the real program: a private X
server, a fresh home with a fontconfig configuration of its own, and the
program's visible windows as a window manager sees them."""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

PHONETIC_FAMILIES = ("Ortavine", "OrtavineGB")


def start_xvfb():
    """Starts Xvfb on a free display; returns (process, ':N')."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        # -noreset: a server that resets when its last client leaves refuses
        # the next program for a moment ("could not connect to display").
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        xvfb.wait()
        sys.exit("Xvfb did not start")
    return xvfb, f":{number}"


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def fontconfig_file(root, font_dirs):
    """A configuration that sees the system's fonts and font_dirs, with a
    cache of its own. Phonetic font files count only from font_dirs: a copy
    installed on the machine changes nothing."""
    font_dirs = [Path(d).resolve() for d in font_dirs]
    accepted = "".join(f"<acceptfont><glob>{d}/*</glob></acceptfont>" for d in font_dirs)
    rejected = "".join(f"<rejectfont><glob>*/{family}*</glob></rejectfont>"
                       for family in PHONETIC_FAMILIES)
    config = Path(root) / "fonts.conf"
    config.write_text(
        '<?xml version="1.0"?>\n<fontconfig>\n'
        f'  <cachedir>{Path(root) / "fontconfig-cache"}</cachedir>\n'
        '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
        + "".join(f"  <dir>{d}</dir>\n" for d in font_dirs)
        + f"  <selectfont>{accepted}{rejected}</selectfont>\n"
        '</fontconfig>\n', encoding="utf-8")
    return config


def fresh_environment(root, display, font_dirs):
    """Environment of a fresh home under root on the display, where the
    phonetic fonts are those of font_dirs."""
    home = Path(root) / "home"
    home.mkdir(exist_ok=True)
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("XDG_", "QT_")) and key not in ("FONTCONFIG_FILE", "FONTCONFIG_PATH")}
    env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
               XDG_DATA_HOME=str(home / ".local/share"), XDG_CACHE_HOME=str(home / ".cache"),
               FONTCONFIG_FILE=str(fontconfig_file(root, font_dirs)), DISPLAY=display,
               QT_QPA_PLATFORM="xcb", LANG="C.UTF-8")
    return env


def visible_windows(pid, display):
    """(width, height) of every visible top-level window of the process."""
    env = dict(os.environ, DISPLAY=display)
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True, env=env)
    sizes = []
    for window in found.stdout.split():
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, env=env)
        fields = dict(line.strip().split(":", 1) for line in info.stdout.splitlines() if ":" in line)
        if "Width" in fields and "Height" in fields:  # gone in between
            sizes.append((int(fields["Width"]), int(fields["Height"])))
    return sorted(sizes)


def windows_once(command, env, display, expected, timeout=30):
    """Starts the program, waits until its visible windows are what
    expected(sizes) accepts, the program ends or the timeout passes, stops
    it and returns (last sizes seen, exit status or None, what it printed)."""
    with tempfile.TemporaryFile("w+", encoding="utf-8", errors="replace") as output:
        program = subprocess.Popen(command, env=env, stdout=output, stderr=subprocess.STDOUT)
        try:
            deadline = time.monotonic() + timeout
            sizes = []
            while time.monotonic() < deadline and program.poll() is None:
                sizes = visible_windows(program.pid, display)
                if expected(sizes):
                    break
                time.sleep(0.1)
            status = program.poll()
        finally:
            stop(program)
        output.seek(0)
        return sizes, status, output.read()[-2000:]
