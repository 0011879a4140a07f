# SPDX-License-Identifier: GPL-3.0-or-later
"""Work off the window's thread seen from outside, with the real klavoria
program on a private Xvfb: "Écouter" with a sound server that stopped
answering (a private PulseAudio stopped with SIGSTOP), and "Transcrire" on a
long text without punctuation. The window keeps answering, the missing sound
is told, and a quit or SIGTERM ends the program at once with the text kept.
Exits 77 (skipped) without the tools."""

import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import desktop

ARGS = None
DISPLAY = None

FIELD_INSIDE = (360, 69 + 110)
ENGLISH_KEYBOARD = (114 + 20, 30 + 10)
# The end must come at once: the old program waited 30 s and more.
END_SECONDS = 1.0
ANSWER_SECONDS = 1.0


class Session:
    def __init__(self, machine):
        self.machine = machine
        self.program = machine.start(ARGS.klavoria)
        self.window, self.menu_height = machine.main_window(self.program)

    def click(self, place):
        self.machine.click(self.window, place[0], place[1] + self.menu_height)

    def key(self, *keys):
        self.machine.key(self.window, *keys)

    def type(self, text):
        self.machine.type(self.window, text)

    def selected_text(self):
        self.key("ctrl+a")
        return self.machine.clipboard("UTF8_STRING", "primary")

    def cpu_ticks(self):
        """{thread id: clock ticks of CPU it used}."""
        ticks = {}
        for stat in Path(f"/proc/{self.program.pid}/task").glob("*/stat"):
            try:
                fields = stat.read_text().rsplit(")", 1)[1].split()
            except OSError:
                continue
            ticks[stat.parent.name] = int(fields[11]) + int(fields[12])
        return ticks

    def ended_within(self, seconds):
        """Waits for the end; its exit code, or None past the time."""
        try:
            return self.program.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None


class Workers(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.machine = desktop.Machine(self.folder.name, DISPLAY, ARGS.fonts_dir)
        self.sessions = []
        self.server = None

    def tearDown(self):
        for session in self.sessions:
            desktop.stop(session.program)
        if self.server:
            self.server.send_signal(signal.SIGCONT)
            desktop.stop(self.server)
        self.folder.cleanup()

    def start(self):
        session = Session(self.machine)
        self.sessions.append(session)
        return session

    def kept(self, text):
        """The text is in a file kept for the next start (its HTML read as
        plain text)."""
        folder = self.machine.data / "Klavoria"
        return folder.is_dir() and any(
            text in re.sub(r"<[^>]*>", "", path.read_text(encoding="utf-8", errors="replace"))
            for path in folder.rglob("*.html") if path.is_file())

    def start_sound_server(self):
        socket = Path(self.machine.env["XDG_RUNTIME_DIR"]) / "pulse-socket"
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--disable-shm=yes", "--log-target=stderr", "--log-level=error",
             "-L", "module-null-sink sink_name=klavoria rate=22050",
             "-L", f"module-native-protocol-unix auth-anonymous=1 socket={socket}"],
            env=self.machine.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        desktop.wait_for(socket.exists, 10, "the sound server")
        self.machine.env["PULSE_SERVER"] = f"unix:{socket}"

    def check_answers(self, session, expected):
        """The window takes a key and gives its text within ANSWER_SECONDS."""
        session.key("ctrl+End")
        session.type("!")
        began = time.monotonic()
        desktop.wait_for(lambda: session.selected_text() == expected + "!", 10,
                         "the window to answer")
        waited = time.monotonic() - began
        print(f"answered in {waited:.2f} s", flush=True)
        self.assertLess(waited, ANSWER_SECONDS, f"the window answered after {waited:.1f} s")

    def playing(self):
        """The sound server has a stream playing."""
        listed = self.machine.run("pactl", "list", "short", "sink-inputs", check=False)
        return bool(listed.stdout.strip())

    def check_sound_server_stopped(self, how, spoken_before):
        """"Écouter" once the sound server stopped answering, either at the
        first use of speech or after a word was heard; then the signal."""
        if not shutil.which("pulseaudio") or not shutil.which("pactl"):
            self.skipTest("pulseaudio or pactl is not installed")
        self.start_sound_server()
        session = self.start()
        session.click(FIELD_INSIDE)
        session.type("bonjour")
        desktop.wait_for(lambda: session.selected_text() == "bonjour", 10, "the typed text")
        if spoken_before:
            session.key("ctrl+e")  # "Écouter"
            desktop.wait_for(self.playing, 10, "the word to be heard")
            desktop.wait_for(lambda: not self.playing(), 10, "the word to end")
        self.server.send_signal(signal.SIGSTOP)
        session.key("ctrl+e")
        self.check_answers(session, "bonjour")
        # "Klavoria ne peut rien faire entendre."
        self.machine.other_window(session.program, session.window, timeout=10)
        session.program.send_signal(how)
        began = time.monotonic()
        self.assertEqual(session.ended_within(10), 0)
        ended = time.monotonic() - began
        print(f"ended in {ended:.2f} s", flush=True)
        self.assertLess(ended, END_SECONDS, f"ended {ended:.1f} s after the signal")
        self.assertTrue(self.kept("bonjour!"))

    def test_sound_server_stopped_at_first_use_sigterm(self):
        self.check_sound_server_stopped(signal.SIGTERM, spoken_before=False)

    def test_sound_server_stopped_after_a_word_sighup(self):
        self.check_sound_server_stopped(signal.SIGHUP, spoken_before=True)

    def long_text(self, session):
        """About 94,000 characters of English words without punctuation,
        doubled by copy and paste in the field itself, to be read as English
        (which runs "on the" together: words and sounds must be aligned)."""
        phrase = "the cat sat on the mat "
        session.click(ENGLISH_KEYBOARD)
        session.click(FIELD_INSIDE)
        session.type(phrase)
        session.key("BackSpace")
        session.type(" ")
        for _ in range(12):
            session.key("ctrl+a", "ctrl+c", "ctrl+End", "ctrl+v")
        text = phrase * 2 ** 12
        desktop.wait_for(lambda: session.selected_text() == text, 30, "the long text")
        return text

    def transcribing(self, session):
        """Starts "Transcrire" on the long text; returns once a thread other
        than the window's has worked a tenth of a second on it."""
        text = self.long_text(session)
        main = session.program.pid
        before = session.cpu_ticks()
        session.key("ctrl+a", "ctrl+t")  # "Transcrire"

        def working():
            return any(int(thread) != main and ticks - before.get(thread, 0) >= 10
                       for thread, ticks in session.cpu_ticks().items())
        desktop.wait_for(working, 10, "the transcription to start")
        return text

    def test_quit_while_transcribing(self):
        session = self.start()
        self.transcribing(session)
        session.key("ctrl+q")
        box = self.machine.other_window(session.program, session.window)
        self.machine.key(box, "Return")  # "Quitter"
        began = time.monotonic()
        code = session.ended_within(10)
        ended = time.monotonic() - began
        print(f"ended in {ended:.2f} s", flush=True)
        self.assertEqual(code, 0)
        self.assertLess(ended, END_SECONDS, f"ended {ended:.1f} s after the quit")

    def test_sigterm_while_transcribing(self):
        session = self.start()
        text = self.transcribing(session)
        self.check_answers(session, text)
        session.program.send_signal(signal.SIGTERM)
        began = time.monotonic()
        code = session.ended_within(10)
        ended = time.monotonic() - began
        print(f"ended in {ended:.2f} s", flush=True)
        self.assertEqual(code, 0)
        self.assertLess(ended, END_SECONDS, f"ended {ended:.1f} s after SIGTERM")
        self.assertTrue(self.kept("the cat sat on the mat !"))


def configure(args, display):
    global ARGS, DISPLAY
    ARGS, DISPLAY = args, display


if __name__ == "__main__":
    desktop.run_tests(configure)
