# SPDX-License-Identifier: GPL-3.0-or-later
"""The real klavoria program started on hostile preferences, on a private
Xvfb: the file's name linked to a FIFO with no writer, to a FIFO whose writer
never writes, to a character device, to a 200 MB file, in a link loop, or a
file holding a hostile font name. Each start maps the main window at once
(no later than a second after a start without any file), with the defaults
where nothing could be read, and the window is usable: typing, the
preferences window and "Réglages par défaut". Exits 77 (skipped) without the
tools."""

import os
import random
import subprocess
import tempfile
import time
import unittest

import desktop

ARGS = None
DISPLAY = None

FIELD_INSIDE = (360, 69 + 110)
BTN_STANDARD = (199 + 73, 34 + 12)
PREFERENCES_SIZE = (404, 316)
ALLOWED_EXTRA_S = 1.0


def record(name, row=2):
    return bytes([len(name)]) + name + row.to_bytes(2, "little", signed=True)


class HostileStart(unittest.TestCase):
    baseline = None

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.machine = desktop.Machine(self.folder.name, DISPLAY, ARGS.fonts_dir)
        self.helpers = []
        self.program = None

    def tearDown(self):
        for process in self.helpers + ([self.program] if self.program else []):
            desktop.stop(process)
        self.folder.cleanup()

    def start(self):
        began = time.monotonic()
        self.program = self.machine.start(ARGS.klavoria)
        self.window, self.menu_height = self.machine.main_window(self.program)
        return time.monotonic() - began

    def at(self, place):
        return place[0], place[1] + self.menu_height

    def typed_text(self):
        self.machine.key(self.window, "ctrl+a")
        return self.machine.clipboard("UTF8_STRING", "primary")

    @classmethod
    def start_time_without_file(cls, machine):
        if cls.baseline is None:
            times = []
            for _ in range(3):
                began = time.monotonic()
                program = machine.start(ARGS.klavoria)
                machine.main_window(program)
                times.append(time.monotonic() - began)
                desktop.stop(program)
            cls.baseline = sorted(times)[1]
        return cls.baseline

    def check_start(self, prepare, defaults=True, forbidden=None):
        baseline = self.start_time_without_file(self.machine)
        prepare(self.machine.prefs)
        took = self.start()
        self.assertLessEqual(took, baseline + ALLOWED_EXTRA_S,
                             f"the window mapped after {took:.2f} s ({baseline:.2f} s without a file)")

        # Typing works, in the default font where nothing could be read.
        self.machine.click(self.window, *self.at(FIELD_INSIDE))
        self.machine.type(self.window, "ok")
        self.assertEqual(desktop.wait_for(self.typed_text, 10, "the typed text"), "ok")
        self.machine.key(self.window, "ctrl+c")
        html = desktop.wait_for(lambda: self.machine.clipboard("text/html"), 10, "the copied HTML")
        if defaults:
            self.assertIn("font-family:'Helvetica'", html)
        if forbidden:
            self.assertNotIn(forbidden, html)

        # The preferences window opens from the menu and closes with Escape.
        preferences = self.machine.open_from_file_menu(self.program, self.window, self.menu_height,
                                                       desktop.PREFERENCES_ITEM)
        self.assertEqual(self.machine.windows(self.program.pid)[preferences], PREFERENCES_SIZE)
        self.machine.key(preferences, "Escape")
        desktop.wait_for(lambda: list(self.machine.windows(self.program.pid)) == [self.window], 10,
                         "the preferences window to close")

        # "Réglages par défaut", then typing again.
        self.machine.click(self.window, *self.at(BTN_STANDARD))
        self.machine.click(self.window, *self.at(FIELD_INSIDE))
        self.machine.type(self.window, "z")
        self.assertEqual(desktop.wait_for(lambda: self.typed_text() == "okz", 10, "the second text"), True)
        self.assertIsNone(self.program.poll(), "the program ended")

    def test_fifo_without_writer(self):
        def prepare(path):
            fifo = self.machine.root / "fifo"
            os.mkfifo(fifo)
            path.symlink_to(fifo)
        self.check_start(prepare)

    def test_fifo_with_silent_writer(self):
        def prepare(path):
            fifo = self.machine.root / "fifo"
            os.mkfifo(fifo)
            # Opened read-write so as not to wait for a reader itself.
            self.helpers.append(subprocess.Popen(["sh", "-c", 'exec 3<>"$0"; exec sleep 300', str(fifo)]))
            path.symlink_to(fifo)
        self.check_start(prepare)

    def test_character_device(self):
        self.check_start(lambda path: path.symlink_to("/dev/zero"))

    def test_200_mb_file(self):
        def prepare(path):
            huge = self.machine.root / "huge"
            with open(huge, "wb") as file:
                file.write(record(b"Liberation Serif"))
                file.truncate(200 * 1024 * 1024)
            path.symlink_to(huge)
        self.check_start(prepare)

    def test_link_loop(self):
        def prepare(path):
            other = self.machine.root / "other"
            other.symlink_to(path)
            path.symlink_to(other)
        self.check_start(prepare)

    def test_semicolon_in_the_name(self):
        self.check_start(lambda path: path.write_bytes(record(b"Foo;Bar")), defaults=False,
                         forbidden="Foo;Bar")

    def test_random_bytes(self):
        noise = random.Random(600).randbytes(600)
        self.check_start(lambda path: path.write_bytes(noise), defaults=False)


def configure(args, display):
    global ARGS, DISPLAY
    ARGS, DISPLAY = args, display


if __name__ == "__main__":
    desktop.run_tests(configure)
