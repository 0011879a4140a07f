# SPDX-License-Identifier: GPL-3.0-or-later
"""Crash recovery seen from outside, with the real klavoria program on a
private Xvfb, driven with xdotool: text typed in two fonts and colours, the
program killed (SIGKILL after the text was kept, SIGTERM and SIGHUP at any
moment), restarted: it offers the text and restores it exactly (the HTML it
copies is the same before and after). A confirmed "Quitter" and an emptied
field leave nothing to recover. Two programs running on one home keep a
text each: neither offers nor removes the other's, and once one is killed
its text alone is offered. Exits 77 (skipped) without the tools."""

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

    def kept_files(self):
        """The texts kept for recovery, one per program that ran."""
        return sorted(self.machine.recovery.parent.glob("texte-a-recuperer*.html"))

    def kept(self, text):
        return any(text in path.read_text(encoding="utf-8", errors="replace")
                   for path in self.kept_files())

    def nothing_kept(self):
        return not self.kept_files()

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
        self.assertTrue(self.nothing_kept())
        # Neither its lock nor the folder stays behind.
        self.assertFalse(self.machine.recovery.parent.exists())

    def test_emptied_field_leaves_nothing(self):
        first = self.start()
        first.click(FIELD_INSIDE)
        first.type("vide")
        desktop.wait_for(lambda: self.kept("vide"), 15, "the text to be kept")
        first.key("ctrl+a", "BackSpace")
        desktop.wait_for(self.nothing_kept, 15, "the kept text to go")
        first.end(signal.SIGKILL)
        second = self.start()
        self.assertIn(second.selected_text(), ("", None))  # nothing to select
        self.assertTrue(self.nothing_kept())

    def test_beyond_the_limits_is_set_aside(self):
        folder = self.machine.recovery.parent
        folder.mkdir(parents=True, exist_ok=True)
        cases = {
            "deep": "<p>" + "<b>" * 100000 + "x" + "</b>" * 100000 + "</p>",
            "runs": "<html><body><p>" + "<span style=\"font-weight:700;\">a</span>" * 1000000
                    + "</p></body></html>",
        }
        for name, html in cases.items():
            with self.subTest(name=name):
                (folder / "texte-a-recuperer-arrete.html").write_text(html, encoding="utf-8")
                session = self.start()
                # The message, answered: the window is back within two seconds.
                session.answer_offer("Return")
                desktop.wait_for(lambda: session.selected_text() in ("", None), 2, "the window to answer")
                aside = list(folder.glob("texte-mis-de-cote*.html"))
                self.assertEqual(len(aside), 1)
                self.assertEqual(aside[0].read_text(encoding="utf-8"), html)
                aside[0].unlink()
                self.assertFalse(self.kept_files())
                session.end(signal.SIGKILL)

    def test_two_programs_on_one_home(self):
        first = self.start()
        first.click(FIELD_INSIDE)
        first.type("premier")
        desktop.wait_for(lambda: self.kept("premier"), 15, "the first text to be kept")

        second = self.start()
        second.click(FIELD_INSIDE)
        second.type("second")
        desktop.wait_for(lambda: self.kept("second"), 15, "the second text to be kept")
        # Its start is long over (it has kept its own text): it asked nothing.
        self.assertEqual(list(self.machine.windows(second.program.pid)), [second.window])
        self.assertEqual(len(self.kept_files()), 2)

        # Emptying one field removes that program's text alone.
        second.key("ctrl+a", "BackSpace")
        desktop.wait_for(lambda: not self.kept("second"), 15, "the second text to go")
        self.assertTrue(self.kept("premier"))
        second.type("deux")
        desktop.wait_for(lambda: self.kept("deux"), 15, "the second text to be kept again")
        self.assertTrue(self.kept("premier"))

        first.end(signal.SIGKILL)
        third = self.start()
        third.answer_offer("Return")  # "Récupérer"
        self.assertEqual(third.selected_text(), "premier")
        # The one still running keeps its own; nothing else is offered.
        self.assertTrue(self.kept("deux"))
        self.assertEqual(list(self.machine.windows(third.program.pid)), [third.window])

        # A confirmed quit of the running one removes its text alone.
        second.key("ctrl+q")
        second.answer("Return")
        self.assertEqual(second.program.wait(timeout=20), 0)
        self.assertFalse(self.kept("deux"))
        desktop.wait_for(lambda: self.kept("premier"), 15, "the recovered text to be kept by the third")


def configure(args, display):
    global ARGS, DISPLAY
    ARGS, DISPLAY = args, display


if __name__ == "__main__":
    desktop.run_tests(configure)
