# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the real klavoria program natively on a Wayland compositor, Debian's
weston, nested in a private Xvfb so that xdotool can type and click through
it as a user would. Checks typing, key clicks, "Copier" and "Copier en API
Unicode" read back by another Wayland client (wl-paste), pasting the plain
and the styled text another one offers (wl-copy), then the compositor's own
maximize and fullscreen (Super+Shift+M, Super+Shift+F, and the maximize
button of the title bar) on the main window, the about and preferences
windows and the quit question, each survived, and a quit with status 0. Windows are found where weston
says they are (weston-debug's scene graph). Exits 77 (skipped) with a message
where weston or the tools it needs cannot start."""

import argparse
import glob
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import xsession

SKIPPED = 77
TIMEOUT = 60  # seconds for anything to happen on a busy machine
OUTPUT = (1024, 768)  # weston's output, in its own X window at the origin
BACKGROUND = 0x204060
SOCKET = "klavoria-test"
TOOLS = ("Xvfb", "xdpyinfo", "xdotool", "import", "weston", "weston-debug", "wl-copy", "wl-paste")

# The main window's fixed content, below the menu bar, and places in it.
CONTENT = (720, 520)
FIELD = (360, 134)
FIELD_BASE = (254, 254, 254)
KEY_OPEN_E = (160, 265)    # "ɛ", code "è" in Ortavine
KEY_BACK_A = (264, 265)    # "ɑ", code "A" in Ortavine
BTN_COPIER = (488, 484)
BTN_QUITTER = (665, 484)
TYPED = "bonjour "
KEYS_IPA = "ɛɑ"
PASTED = " collé"
PASTED_HTML = "<b>gras</b>"

# Qt's own title bar: 30 pixels high, 3-pixel borders elsewhere, the
# maximize button centred 40 pixels from the right edge.
TITLE_BAR = 30
BORDER = 3
MAXIMIZE_FROM_RIGHT = 40
MENU_FICHIER = (25, 9)  # in the window below the title bar

ARGS = None


class Skip(Exception):
    pass


class Ended(AssertionError):
    pass


def wait_for(condition, what, timeout=TIMEOUT, program=None):
    """Polls `condition` until it gives something true; fails after the
    timeout, or at once when the program has ended."""
    deadline = time.monotonic() + timeout
    while True:
        if program is not None and program.poll() is not None:
            raise Ended(f"the program ended (status {program.returncode}) while waiting for {what}")
        found = condition()
        if found:
            return found
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.1)


def start_own_xvfb():
    """Xvfb on a display number of its own, high and free: weston's x11
    backend now and then failed to open the low numbers -displayfd picks on
    a busy machine. Returns (process, ':N')."""
    chooser = random.Random(os.getpid() ^ time.time_ns())
    for _ in range(20):
        number = chooser.randrange(300, 900)
        if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        display = f":{number}"
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                 "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while xvfb.poll() is None and time.monotonic() < deadline:
            if subprocess.run(["xdpyinfo"], env=dict(os.environ, DISPLAY=display),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                return xvfb, display
            time.sleep(0.1)
        xsession.stop(xvfb)  # taken meanwhile by another server: try another
    raise Skip("Xvfb did not start on any free display")


class Desktop:
    """Xvfb, weston in it, and what the test starts on them; close() stops
    everything."""

    def __init__(self, root):
        self.root = root
        self.processes = []
        self.weston_output = None
        try:
            self.set_up()
        except BaseException:
            self.close()  # what had started
            raise

    def set_up(self):
        root = self.root
        missing = [tool for tool in TOOLS if not shutil.which(tool)]
        if missing:
            raise Skip(f"not installed: {', '.join(missing)} (scripts/deps.sh test)")
        if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"):
            raise Skip("Qt's Wayland plugin is not installed (qt6-wayland)")
        xvfb, self.display = start_own_xvfb()
        self.processes.append(xvfb)
        runtime = root / "runtime"
        runtime.mkdir(mode=0o700)
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("XDG_", "QT_", "WAYLAND_", "DBUS_"))
                    and key != "DISPLAY"}
        self.env.update(XDG_RUNTIME_DIR=str(runtime), WAYLAND_DISPLAY=SOCKET)
        self.x_env = dict(self.env, DISPLAY=self.display)

        config = root / "weston.ini"
        # No on-screen keyboard: it would open over the window when the text
        # field takes the focus.
        config.write_text("[core]\nidle-time=0\n\n[shell]\npanel-position=none\n"
                          f"background-color=0xff{BACKGROUND:06x}\nlocking=false\n\n"
                          "[input-method]\npath=\n", encoding="utf-8")
        self.weston_log = root / "weston.log"
        self.weston_output = open(root / "weston.out", "w", encoding="utf-8")
        # --debug: weston-debug reads where weston put each window.
        weston = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", f"--width={OUTPUT[0]}",
             f"--height={OUTPUT[1]}", f"--socket={SOCKET}", f"--config={config}", "--idle-time=0",
             "--debug", f"--log={self.weston_log}"],
            env=self.x_env, stdout=self.weston_output, stderr=subprocess.STDOUT)
        self.processes.append(weston)
        try:
            wait_for(lambda: weston.poll() is not None or self.background_shown(),
                     "weston and its desktop", program=None)
        except AssertionError:
            pass
        if weston.poll() is not None or not self.background_shown():
            raise Skip(f"weston did not start:\n{self.weston_tail()}")

    def weston_tail(self):
        lines = []
        for path in (self.root / "weston.out", self.weston_log):
            try:
                lines += path.read_text(errors="replace").splitlines()[-15:]
            except OSError:
                pass
        return "\n".join(lines) or "(it said nothing)"

    def background_shown(self):
        return any(view["role"] == "background" for view in self.scene())

    def scene(self):
        """Views as weston stacks them, topmost first: role, pid, surface
        and (left, top, right, bottom)."""
        try:
            dump = subprocess.run(["weston-debug", "scene-graph"], env=self.env, capture_output=True,
                                  text=True, timeout=20).stdout
        except subprocess.TimeoutExpired:
            return []
        views = []
        pattern = re.compile(r"View \d+ \(role (\S+), PID (\d+), surface ID (\d+), ([^\n]*)\n"
                             r"\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")
        for match in pattern.finditer(dump):
            role, pid, surface, rest = match.group(1), int(match.group(2)), int(match.group(3)), match.group(4)
            views.append({"role": "background" if rest.startswith("background") else role.rstrip(","),
                          "pid": pid, "surface": surface,
                          "rect": tuple(int(match.group(i)) for i in range(5, 9))})
        return views

    def windows_of(self, pid):
        """{surface: rect} of the program's top-level windows."""
        return {view["surface"]: view["rect"] for view in self.scene()
                if view["role"] == "xdg_toplevel" and view["pid"] == pid}

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.x_env, check=True, timeout=30)

    def move(self, x, y):
        # weston's x11 backend moves its pointer by the X pointer's motions:
        # through the corner first, where both stop, they agree again.
        self.xdotool("mousemove", "0", "0", "mousemove", str(x), str(y))

    def key(self, *keys):
        self.xdotool("key", "--delay", "60", *keys)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", "-crop", f"{OUTPUT[0]}x{OUTPUT[1]}+0+0", "+repage",
                        str(path)], env=self.x_env, check=True, timeout=30)

    def pixel(self, x, y):
        raw = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "rgb:-"],
                             env=self.x_env, capture_output=True, check=True, timeout=30).stdout
        return tuple(raw[:3])

    def wayland(self, command, **options):
        return subprocess.run(command, env=self.env, timeout=20, **options)

    def paste(self, mime=None):
        """What another Wayland client reads from the clipboard."""
        command = ["wl-paste", "--no-newline"] + (["--type", mime] if mime else [])
        result = self.wayland(command, capture_output=True)
        return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else None

    def offered_types(self):
        result = self.wayland(["wl-paste", "--list-types"], capture_output=True, text=True)
        return result.stdout.split() if result.returncode == 0 else []

    def start(self, command, env, log):
        process = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                xsession.stop(process)
        if self.weston_output:
            self.weston_output.close()


def expect(condition, failure):
    if not condition:
        raise AssertionError(failure)


def size(rect):
    return rect[2] - rect[0], rect[3] - rect[1]


class Check:
    """The program's session, step by step; each step fails with what it
    waited for."""

    def __init__(self, desktop, screenshots):
        self.desktop = desktop
        self.screenshots = screenshots
        self.log_path = desktop.root / "klavoria.log"
        (desktop.root / "session").mkdir()
        env = xsession.fresh_environment(desktop.root / "session", desktop.display, [ARGS.fonts_dir])
        del env["DISPLAY"]  # Wayland or nothing: no way back to X11
        # The protocol as the program sees it tells when the pointer has
        # reached it: weston picks the window under the pointer only when it
        # next draws, and a click before that goes elsewhere.
        env.update(QT_QPA_PLATFORM="wayland", XDG_RUNTIME_DIR=desktop.env["XDG_RUNTIME_DIR"],
                   WAYLAND_DISPLAY=SOCKET, WAYLAND_DEBUG="1")
        # Under the sanitizers: Qt 6.4's Wayland plugin leaves its protocol
        # objects, and the clipboard data they hold, to the end of the
        # process. The program's own leaks are checked by its X11 runs.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        self.log = open(self.log_path, "w+", encoding="utf-8", errors="replace")
        self.program = desktop.start([ARGS.klavoria], env, self.log)
        self.main = None  # surface of the main window

    def output(self):
        lines = self.log_path.read_text(errors="replace").splitlines()
        said = [line for line in lines if not re.match(r"\[\s*\d+\.\d+\]", line)]
        return "\n".join(said[-30:] + ["(last protocol messages:)"] + lines[-8:])

    def log_since(self, offset):
        with open(self.log_path, "rb") as log:
            log.seek(offset)
            return log.read().decode("utf-8", "replace")

    def click(self, x, y):
        """Clicks once the program has the pointer at that place."""
        for surface, rect in self.windows().items():  # topmost first
            if rect[0] <= x < rect[2] and rect[1] <= y < rect[3]:
                break
        else:
            raise AssertionError(f"no window of the program at {x}, {y}")
        local = x - rect[0], y - rect[1]
        arrived = re.compile(r"wl_pointer@\d+\.(?:enter\(\d+, wl_surface@\d+, |motion\(\d+, )"
                             rf"{local[0]}\.0+, {local[1]}\.0+\)")
        start = self.log_path.stat().st_size
        self.desktop.move(x, y)
        self.wait(lambda: arrived.search(self.log_since(start)),
                  f"the pointer at {local} in window {surface}")
        self.desktop.xdotool("click", "1")

    def wait(self, condition, what, timeout=TIMEOUT):
        return wait_for(condition, what, timeout, self.program)

    def windows(self):
        return self.desktop.windows_of(self.program.pid)

    def shoot(self, name):
        if self.screenshots:
            self.desktop.screenshot(self.screenshots / f"{name}.png")

    # Places in the main window, from where weston shows it.
    def content_point(self, point):
        left, _, right, bottom = self.windows()[self.main]
        border = (right - left - CONTENT[0]) // 2
        return left + border + point[0], bottom - border - CONTENT[1] + point[1]

    def window_point(self, surface, point):
        left, top, _, _ = self.windows()[surface]
        return left + BORDER + point[0], top + TITLE_BAR + point[1]

    def start(self):
        def main_window():
            for surface, rect in self.windows().items():
                width, height = size(rect)
                if CONTENT[0] <= width < CONTENT[0] + 40 and height > CONTENT[1]:
                    return surface
            return None
        self.main = self.wait(main_window, "the main window")
        # The field must be where the places say, or every click would miss.
        self.wait(lambda: self.desktop.pixel(*self.content_point(FIELD)) == FIELD_BASE,
                  "the text field drawn where its place says")

    def type_and_click_keys(self):
        self.click(*self.content_point(FIELD))
        self.desktop.xdotool("type", "--delay", "60", TYPED)
        self.click(*self.content_point(KEY_OPEN_E))
        self.click(*self.content_point(KEY_BACK_A))

    def copy(self):
        self.click(*self.content_point(BTN_COPIER))

    def focus_field_end(self):
        # Reading the clipboard, wl-paste takes the focus for a moment.
        self.click(*self.content_point(FIELD))
        self.desktop.key("ctrl+End")

    def state_survived(self, surface, keys=None, button=False, shot=None):
        """Asks weston to maximize or fullscreen the window, waits until it
        covers the output, then asks again and waits until it is back."""
        before = self.windows()[surface]
        if button:
            self.click(before[2] - MAXIMIZE_FROM_RIGHT, before[1] + TITLE_BAR // 2)
        else:
            self.desktop.key(keys)
        full = (0, 0) + OUTPUT
        self.wait(lambda: self.windows().get(surface) == full,
                  f"window {surface} to take the whole screen ({keys or 'maximize button'})")
        if shot:
            self.shoot(shot)
        if button:
            self.click(OUTPUT[0] - MAXIMIZE_FROM_RIGHT, TITLE_BAR // 2)
        else:
            self.desktop.key(keys)
        self.wait(lambda: size(self.windows().get(surface, full)) == size(before),
                  f"window {surface} back to its own size")

    def open_from_file_menu(self, rows_down, what):
        known = set(self.windows())
        self.click(*self.window_point(self.main, MENU_FICHIER))
        self.desktop.key(*(["Down"] * rows_down), "Return")
        return self.wait(lambda: next((surface for surface in self.windows() if surface not in known), None),
                         what)


def run(desktop, screenshots):
    check = Check(desktop, screenshots)
    try:
        check.start()

        # Typing, two keys, "Copier": plain text in Unicode IPA, the styled
        # runs as HTML, under every name a receiver asks plain text by.
        check.type_and_click_keys()
        check.copy()
        expected = TYPED + KEYS_IPA
        check.wait(lambda: desktop.paste("text/plain") == expected,
                   f"wl-paste to read {expected!r} as text/plain")
        check.shoot("main-window")
        types = desktop.offered_types()
        for mime in ("text/plain", "text/plain;charset=utf-8", "UTF8_STRING", "text/html"):
            expect(mime in types, f"{mime} not offered; offered: {types}")
        for mime in ("text/plain;charset=utf-8", "UTF8_STRING"):
            read = desktop.paste(mime)
            expect(read == expected, f"{mime}: {read!r}")
        html = desktop.paste("text/html") or ""
        expect("bonjour" in html and "Ortavine" in html, f"text/html: {html!r}")

        # "Copier en API Unicode": the HTML carries the symbols themselves.
        check.focus_field_end()
        desktop.key("ctrl+shift+c")
        check.wait(lambda: KEYS_IPA in (desktop.paste("text/html") or ""),
                   "the HTML of Copier en API Unicode, with the IPA symbols")
        expect(desktop.paste("text/plain") == expected, "the plain text of Copier en API Unicode")

        # Pasting what another Wayland client offers.
        copier = desktop.start(["wl-copy", "--foreground", "--", PASTED], desktop.env, subprocess.DEVNULL)
        check.wait(lambda: desktop.paste() == PASTED, "wl-copy to offer its text")
        check.focus_field_end()
        desktop.key("ctrl+v")
        check.copy()
        check.wait(lambda: desktop.paste("text/plain") == expected + PASTED,
                   "the pasted text in the field, copied again")
        xsession.stop(copier)
        # Styled text from another program keeps its style.
        copier = desktop.start(["wl-copy", "--foreground", "--type", "text/html", "--", PASTED_HTML],
                               desktop.env, subprocess.DEVNULL)
        check.wait(lambda: desktop.paste("text/html") == PASTED_HTML, "wl-copy to offer its HTML")
        check.focus_field_end()
        desktop.key("ctrl+v")
        check.copy()
        check.wait(lambda: desktop.paste("text/plain") == expected + PASTED + "gras",
                   "the pasted HTML in the field, copied again")
        html = desktop.paste("text/html") or ""
        expect(re.search(r"font-weight:[67]00;[^>]*>gras<", html), f"no bold run 'gras' in {html!r}")
        xsession.stop(copier)

        # The compositor's maximize and fullscreen on the main window.
        check.focus_field_end()
        check.state_survived(check.main, "super+shift+m", shot="main-window-maximized")
        check.state_survived(check.main, button=True)
        check.state_survived(check.main, "super+shift+f", shot="main-window-fullscreen")

        # The about window, then the preferences window.
        about = check.open_from_file_menu(1, "the about window")
        check.state_survived(about, "super+shift+m", shot="about-maximized")
        check.state_survived(about, "super+shift+f")
        desktop.key("Escape")
        check.wait(lambda: about not in check.windows(), "the about window to close")

        preferences = check.open_from_file_menu(2, "the preferences window")
        check.state_survived(preferences, "super+shift+m")
        check.state_survived(preferences, "super+shift+f")
        desktop.key("Escape")
        check.wait(lambda: preferences not in check.windows(), "the preferences window to close")

        # The quit question, a message box: maximized too, then answered.
        known = set(check.windows())
        check.click(*check.content_point(BTN_QUITTER))
        question = check.wait(lambda: next((s for s in check.windows() if s not in known), None),
                              "the quit question")
        check.shoot("quit-question")
        check.state_survived(question, "super+shift+m")
        desktop.key("Return")
        wait_for(lambda: check.program.poll() is not None, "the program to quit")
        expect(check.program.returncode == 0, f"quit with status {check.program.returncode}")
    except AssertionError as failure:
        check.shoot("failure")
        raise AssertionError(f"{failure}\n--- the program said:\n{check.output()}\n"
                             f"--- weston said:\n{desktop.weston_tail()}") from None


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--klavoria", required=True)
    parser.add_argument("--fonts-dir", required=True)
    parser.add_argument("--screenshots", help="folder for screenshots to look at")
    ARGS = parser.parse_args()
    screenshots = Path(ARGS.screenshots) if ARGS.screenshots else None
    if screenshots:
        screenshots.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        desktop = None
        try:
            desktop = Desktop(Path(folder))
            run(desktop, screenshots)
        except Skip as reason:
            print(f"skipped: {reason}")
            sys.exit(SKIPPED)
        except AssertionError as failure:
            print(f"FAIL: {failure}")
            sys.exit(1)
        finally:
            if desktop:
                desktop.close()
    print("PASS: typing, keys, clipboard both ways, maximize and fullscreen survived, quit 0")


if __name__ == "__main__":
    main()
