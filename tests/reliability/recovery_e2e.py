# SPDX-License-Identifier: GPL-3.0-or-later
"""Crash recovery seen from outside, with the real klavoria program on a
private Xvfb, driven with xdotool: text typed in two fonts and colours, the
program killed (SIGKILL after the text was kept, SIGTERM and SIGHUP at any
moment), restarted: it offers the text and restores it exactly (the HTML it
copies is the same before and after). A confirmed "Quitter" and an emptied
field leave nothing to recover. Exits 77 (skipped) without the tools."""

import signal
import tempfile
import unittest

import desktop

ARGS = None
DISPLAY = None

# Places in the main window's content area (the window adds its menu bar).
FIELD_INSIDE = (360, 69 + 110)
FONT_POPUP = (496, 38 + 9)
COLOUR_POPUP = (652, 7 + 9)


class Session:
    """One run of the program in a machine, with its main window found."""

    def __init__(self, machine):
        self.machine = machine
        self.program = machine.start(ARGS.klavoria)
        self.window, self.menu_height = machine.main_window(self.program)

    def at(self, place):
        return place[0], place[1] + self.menu_height

    def click(self, place):
        self.machine.click(self.window, *self.at(place))

    def type(self, text):
        self.machine.type(self.window, text)

    def key(self, *keys):
        self.machine.key(self.window, *keys)

    def pick(self, popup, *keys):
        """Opens a popup of the toolbar and picks a row with the keyboard."""
        self.click(popup)
        popup_window = self.machine.other_window(self.program, self.window)
        self.machine.key(popup_window, *keys)
        desktop.wait_for(lambda: len(self.machine.windows(self.program.pid)) == 1, 10, "the popup to close")

    def selected_text(self):
        """Selects everything; the X11 primary selection then holds it."""
        self.key("ctrl+a")
        return self.machine.clipboard("UTF8_STRING", "primary")

    def copied_html(self):
        self.key("ctrl+a", "ctrl+c")
        return desktop.wait_for(lambda: self.machine.clipboard("text/html"), 10, "the copied HTML")

    def answer(self, key="Return"):
        """Answers the question the program shows with a key."""
        box = self.machine.other_window(self.program, self.window)
        self.machine.key(box, key)

    def answer_offer(self, key="Return"):
        self.answer(key)
        desktop.wait_for(lambda: list(self.machine.windows(self.program.pid)) == [self.window], 10,
                         "the question to close")

    def end(self, how=signal.SIGKILL):
        self.program.send_signal(how)
        return self.program.wait(timeout=20)


class Recovery(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.machine = desktop.Machine(self.folder.name, DISPLAY, ARGS.fonts_dir)
        self.sessions = []

    def tearDown(self):
        for session in self.sessions:
            desktop.stop(session.program)
        self.folder.cleanup()

    def start(self):
        session = Session(self.machine)
        self.sessions.append(session)
        return session

    def kept(self, text):
        recovery = self.machine.recovery
        return recovery.is_file() and text in recovery.read_text(encoding="utf-8", errors="replace")

    def test_killed_after_the_text_was_kept(self):
        first = self.start()
        first.click(FIELD_INSIDE)
        first.type("bonjour ")
        first.pick(FONT_POPUP, *"Ortavine", "Return")
        first.pick(COLOUR_POPUP, "Down", "Return")
        first.click(FIELD_INSIDE)
        first.type("SEt")
        before = first.copied_html()
        plain_before = first.selected_text()  # the phonetic run as Unicode IPA
        self.assertIn("font-family:'Ortavine'", before)
        self.assertIn("bonjour", before)
        desktop.wait_for(lambda: self.kept("SEt"), 15, "the text to be kept")
        first.end(signal.SIGKILL)

        second = self.start()
        second.answer_offer("Return")
        self.assertEqual(second.copied_html(), before)
        self.assertEqual(second.selected_text(), plain_before)

    def check_ended_by(self, how):
        first = self.start()
        first.click(FIELD_INSIDE)
        first.type("adieu")
        # The primary selection tells that the program has the letters.
        desktop.wait_for(lambda: first.selected_text() == "adieu", 10, "the typed text")
        self.assertEqual(first.end(how), 0)
        self.assertTrue(self.kept("adieu"))

        second = self.start()
        second.answer_offer("Return")
        self.assertEqual(second.selected_text(), "adieu")

    def test_sigterm(self):
        self.check_ended_by(signal.SIGTERM)

    def test_sighup(self):
        self.check_ended_by(signal.SIGHUP)

    def test_sigterm_while_the_quit_question_is_shown(self):
        first = self.start()
        first.click(FIELD_INSIDE)
        first.type("question")
        first.key("ctrl+q")
        first.machine.other_window(first.program, first.window)
        self.assertEqual(first.end(signal.SIGTERM), 0)
        self.assertTrue(self.kept("question"))

    def test_confirmed_quit_leaves_nothing(self):
        first = self.start()
        first.click(FIELD_INSIDE)
        first.type("fin")
        desktop.wait_for(lambda: self.kept("fin"), 15, "the text to be kept")
        first.key("ctrl+q")
        first.answer("Return")  # the confirmation's default button: "Quitter"
        self.assertEqual(first.program.wait(timeout=20), 0)
        self.assertFalse(self.machine.recovery.exists())

    def test_emptied_field_leaves_nothing(self):
        first = self.start()
        first.click(FIELD_INSIDE)
        first.type("vide")
        desktop.wait_for(lambda: self.kept("vide"), 15, "the text to be kept")
        first.key("ctrl+a", "BackSpace")
        desktop.wait_for(lambda: not self.machine.recovery.exists(), 15, "the kept text to go")
        first.end(signal.SIGKILL)
        second = self.start()
        self.assertIn(second.selected_text(), ("", None))  # nothing to select
        self.assertFalse(self.machine.recovery.exists())


def configure(args, display):
    global ARGS, DISPLAY
    ARGS, DISPLAY = args, display


if __name__ == "__main__":
    desktop.run_tests(configure)
