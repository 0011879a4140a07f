# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the real klavoria program under Xvfb with a private session bus and
the accessibility bus of at-spi2-core, and reads its accessible tree from
this other process, as a screen reader does: the key of the French keyboard
for "ɔ̃" must be named "ɔ̃" and described by its example word, the bold
button must be named "Gras", switching phonetic typing on from its menu
item must be announced on the text field; the five popups, named by their
labels, must tell their current row after a pick by mouse and by keyboard;
a key of the hidden keyboard must offer no press; the IPA chart opened from
its menu item must insert the symbol found by name; without phonetic fonts,
the alert must be an alert named by its heading. Exits 77 (skipped) with a message
where Xvfb, the buses or the Python bindings of AT-SPI are not available."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

import xsession

SKIPPED = 77
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
TIMEOUT = 30

ARGS = None


class Skip(Exception):
    pass


def read_line_from(command, env, what):
    """Starts a program that writes one line to the descriptor given by
    {fd} in its arguments; returns (process, line)."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen([part.format(fd=write_end) for part in command], env=env,
                               pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        line = pipe.readline().strip()
    if not line:
        xsession.stop(process)
        raise Skip(f"{what} did not start")
    return process, line


def pump_events():
    """Delivers the AT-SPI events that have arrived to their listeners."""
    if "gi.repository.GLib" in sys.modules:
        context = sys.modules["gi.repository.GLib"].MainContext.default()
        while context.iteration(False):
            pass


def wait_for(condition, what, timeout=TIMEOUT):
    """Polls `condition` until it gives something true; fails after timeout."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pump_events()
        found = condition()
        if found:
            return found
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


class Machine:
    """Xvfb, a session bus and the accessibility bus; everything started
    here is stopped by close()."""

    def __init__(self, root):
        self.processes = []
        self.root = root
        for tool in ("Xvfb", "dbus-daemon"):
            if not shutil.which(tool):
                raise Skip(f"{tool} is not installed")
        if not os.access(BUS_LAUNCHER, os.X_OK):
            raise Skip("at-spi-bus-launcher is not installed (package at-spi2-core)")
        runtime = root / "runtime"
        runtime.mkdir(mode=0o700)
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("XDG_", "QT_", "DBUS_", "AT_SPI"))
                    and key not in ("FONTCONFIG_FILE", "FONTCONFIG_PATH", "DISPLAY")}
        self.env["XDG_RUNTIME_DIR"] = str(runtime)

        xvfb, self.env["DISPLAY"] = xsession.start_xvfb()
        self.processes.append(xvfb)

        bus, address = read_line_from(
            ["dbus-daemon", "--session", "--nofork", "--print-address={fd}"], self.env,
            "the session bus")
        self.processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

        launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(launcher)

    def program_env(self, font_dirs):
        """A fresh home on this machine's display and buses, where the
        phonetic fonts are those of font_dirs."""
        env = xsession.fresh_environment(tempfile.mkdtemp(dir=self.root), self.env["DISPLAY"],
                                         font_dirs)
        for key in [key for key in env if key.startswith(("DBUS_", "AT_SPI"))]:
            del env[key]
        env.update(XDG_RUNTIME_DIR=self.env["XDG_RUNTIME_DIR"],
                   DBUS_SESSION_BUS_ADDRESS=self.env["DBUS_SESSION_BUS_ADDRESS"],
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        return env

    def start(self, command, env):
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            xsession.stop(process)


def atspi(machine):
    """The AT-SPI client library, talking to this machine's buses."""
    # The library finds the accessibility bus from these when first used.
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = machine.env["DBUS_SESSION_BUS_ADDRESS"]
    os.environ["DISPLAY"] = machine.env["DISPLAY"]
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib  # noqa: F401 (GLib delivers events)
    except (ImportError, ValueError) as error:
        raise Skip(f"the AT-SPI bindings are missing (python3-gi, gir1.2-atspi-2.0): {error}")
    try:
        wait_for(lambda: registry_ready(machine.env["DBUS_SESSION_BUS_ADDRESS"]),
                 "the accessibility bus and its registry", 10)
    except AssertionError as error:
        raise Skip(f"the accessibility bus did not start: {error}")
    if Atspi.init() not in (0, 1):  # 1: already initialised
        raise Skip("AT-SPI did not initialise")
    return Atspi


def registry_ready(session_address):
    """Whether the accessibility bus answers and its registry runs. A program
    started before the registry would never appear on the bus."""
    from gi.repository import Gio, GLib
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    try:
        session = Gio.DBusConnection.new_for_address_sync(session_address, flags, None, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                    "GetAddress", None, GLib.VariantType.new("(s)"),
                                    Gio.DBusCallFlags.NO_AUTO_START, 1000, None).unpack()[0]
        session.close_sync(None)
        bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
        # Starts the registry if it is not running yet, and waits for it.
        bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "StartServiceByName", GLib.Variant("(su)", ("org.a11y.atspi.Registry", 0)),
                      GLib.VariantType.new("(u)"), Gio.DBusCallFlags.NONE, 5000, None)
        running = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus", "NameHasOwner",
                                GLib.Variant("(s)", ("org.a11y.atspi.Registry",)),
                                GLib.VariantType.new("(b)"), Gio.DBusCallFlags.NONE, 1000,
                                None).unpack()[0]
        bus.close_sync(None)
        return running
    except GLib.Error:
        return False


def application(Atspi, name):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and (app.get_name() or "").lower() == name.lower():
            return app
    return None


def walk(node, depth=0):
    """Every accessible below node, with its depth."""
    yield node, depth
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield from walk(child, depth + 1)


class ProgramTest(unittest.TestCase):
    """Runs the program with the phonetic fonts of these folders for the
    tests of a class."""
    machine = None
    Atspi = None
    app = None

    @classmethod
    def setUpClass(cls):
        cls.program = cls.machine.start([ARGS.klavoria],
                                        cls.machine.program_env(cls.font_dirs()))
        cls.app = wait_for(lambda: application(cls.Atspi, "Klavoria"),
                           "the program on the accessibility bus")

    @classmethod
    def tearDownClass(cls):
        xsession.stop(cls.program)
        wait_for(lambda: application(cls.Atspi, "Klavoria") is None,
                 "the program to leave the accessibility bus")

    @classmethod
    def find(cls, **wanted):
        for node, _ in walk(cls.app):
            try:
                values = {"name": node.get_name(), "role": node.get_role_name(),
                          "description": node.get_description()}
            except Exception:  # the node went away while walking
                continue
            if all(values[key] == value for key, value in wanted.items()):
                return node
        return None


class SeenFromAnotherProcess(ProgramTest):
    @staticmethod
    def font_dirs():
        return [ARGS.fonts_dir]  # both phonetic fonts

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # The window and its controls appear when the window is mapped.
        wait_for(lambda: cls.find(name="Gras"), "the main window's controls")

    def test_nasal_vowel_key_named_by_its_symbol(self):
        key = self.find(name="ɔ̃")
        self.assertIsNotNone(key, "no accessible named ɔ̃")
        self.assertEqual(key.get_role_name(), "push button")
        self.assertEqual(key.get_description(),
                         "ball(on), nasale on. Saisie phonétique : I majuscule")

    def test_no_key_named_by_its_code(self):
        # "I" is the code behind ɔ̃: no button may still be called that.
        self.assertIsNone(self.find(name="I", role="push button"))

    def test_bold_button_named(self):
        bold = self.find(name="Gras")
        self.assertIsNotNone(bold, "no accessible named Gras")
        self.assertIn(bold.get_role_name(), ("check box", "toggle button", "push button"))
        self.assertIsNone(self.find(name="G", role="check box"))

    def test_popups_named_by_their_labels(self):
        for name in ("Police de texte", "Taille", "Couleur"):
            self.assertIsNotNone(self.find(name=name, role="combo box"), name)
        self.assertIsNone(self.find(name="12", role="combo box"))

    def test_phonetic_typing_announced(self):
        field = self.find(name="Texte", role="text")
        item = self.find(name="Saisie phonétique", role="menu item")
        self.assertIsNotNone(field)
        self.assertIsNotNone(item)
        self.assertEqual(field.get_description(), "")
        heard = []
        listener = self.Atspi.EventListener.new(
            lambda event: heard.append((event.source.get_name(), event.source.get_description())))
        listener.register("object:property-change:accessible-description")
        try:
            item.do_action(0)
            wait_for(lambda: ("Texte", "Saisie phonétique, clavier français") in heard,
                     "the text field to announce phonetic typing")
            wait_for(lambda: item.get_state_set().contains(self.Atspi.StateType.CHECKED),
                     "the menu item to be checked")
            item.do_action(0)
            wait_for(lambda: ("Texte", "") in heard, "the text field to announce the end of it")
        finally:
            listener.deregister("object:property-change:accessible-description")

    def test_hidden_key_has_no_press(self):
        # ɪə is on the English keyboard, hidden behind the French one.
        hidden = self.find(name="ɪə", role="push button")
        self.assertIsNotNone(hidden)
        self.assertFalse(hidden.get_state_set().contains(self.Atspi.StateType.SHOWING))
        self.assertNotIn("press", actions(self.Atspi, hidden))
        self.assertIn("press", actions(self.Atspi, self.find(name="ɔ̃", role="push button")))

    def test_ipa_chart_search_and_return(self):
        """Opened from its menu item, searched by name, Return inserts the
        symbol at the caret of the text field."""
        if not shutil.which("xdotool"):
            self.skipTest("xdotool is not installed")
        field = self.find(name="Texte", role="text")
        item = self.find(name="Tableau de l'API", role="menu item")
        self.assertIsNotNone(field)
        self.assertIsNotNone(item)
        before = self.Atspi.Text.get_text(field, 0, -1)
        item.do_action(0)
        search = wait_for(lambda: self.find(name="Rechercher un symbole"), "the chart's search field")
        wait_for(lambda: search.get_state_set().contains(self.Atspi.StateType.FOCUSED),
                 "the search field to have the keyboard focus")
        # A symbol of the chart is named and described for a screen reader.
        symbol = self.find(name="fricative bilabiale sourde", role="push button")
        self.assertIsNotNone(symbol)
        self.assertEqual(symbol.get_description(), "ɸ")
        keys = {"env": self.machine.env, "check": True, "timeout": TIMEOUT}
        subprocess.run(["xdotool", "type", "--delay", "20", "sourde fricative bilab"], **keys)
        wait_for(lambda: self.Atspi.Text.get_text(search, 0, -1) == "sourde fricative bilab",
                 "the query in the search field")
        subprocess.run(["xdotool", "key", "Return"], **keys)
        wait_for(lambda: self.Atspi.Text.get_text(field, 0, -1) == before + "ɸ",
                 "ɸ in the text field")
        subprocess.run(["xdotool", "key", "Escape"], **keys)
        wait_for(lambda: not search.get_state_set().contains(self.Atspi.StateType.SHOWING),
                 "the chart to close")

    def test_main_window_named(self):
        names = [self.app.get_child_at_index(i).get_name()
                 for i in range(self.app.get_child_count())]
        self.assertIn("Klavoria", names)


def actions(Atspi, node):
    """The names of a node's actions, in lower case."""
    return [Atspi.Action.get_action_name(node, i).lower()
            for i in range(Atspi.Action.get_n_actions(node))]


def top_windows(pid, display):
    """{(width, height): X window id} of the process's visible windows."""
    env = dict(os.environ, DISPLAY=display)
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True, env=env)
    windows = {}
    for window in found.stdout.split():
        shape = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                               capture_output=True, text=True, env=env)
        fields = dict(line.split("=", 1) for line in shape.stdout.splitlines() if "=" in line)
        if "WIDTH" in fields:
            windows[(int(fields["WIDTH"]), int(fields["HEIGHT"]))] = window
    return windows


class PopupsSeenFromAnotherProcess(ProgramTest):
    """A popup is named by its label; its current row must still reach a
    screen reader: as its text, and as the selected item of its list, after
    a pick with the mouse and one with the keyboard."""

    @staticmethod
    def font_dirs():
        return [ARGS.fonts_dir]

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        wait_for(lambda: cls.find(name="Taille", role="combo box"), "the main window's popups")

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.machine.env, check=True,
                       capture_output=True)

    def centre(self, node):
        box = self.Atspi.Component.get_extents(node, self.Atspi.CoordType.SCREEN)
        return box.x + box.width // 2, box.y + box.height // 2

    def value_of(self, popup):
        """(text, names of the selected items of its list)."""
        self.assertIsNotNone(popup.get_text_iface(), "the popup has no text")
        text = self.Atspi.Text.get_text(popup, 0, -1)
        listed = popup.get_child_at_index(0)
        selected = []
        for index in range(listed.get_child_count()):
            item = listed.get_child_at_index(index)
            if item is not None and item.get_state_set().contains(self.Atspi.StateType.SELECTED):
                selected.append(item.get_name())
        return text, selected

    def shows(self, popup, name, row):
        self.assertEqual(popup.get_name(), name)
        wait_for(lambda: self.value_of(popup) == (row, [row]),
                 f'{name} to tell "{row}" (it tells {self.value_of(popup)})', 10)

    def pick_with_mouse(self, popup):
        """Opens the list with a click and clicks a row other than the
        current one; returns that row's text."""
        current = self.Atspi.Text.get_text(popup, 0, -1)
        listed = popup.get_child_at_index(0)
        self.xdotool("mousemove", *map(str, self.centre(popup)), "click", "1")
        showing = self.Atspi.StateType.SHOWING
        wait_for(lambda: listed.get_state_set().contains(showing), "the list to open", 10)

        def other_row():
            # One below the current row: the list opens over the popup, so
            # rows above may be off the screen.
            items = [listed.get_child_at_index(i) for i in range(listed.get_child_count())]
            names = [item.get_name() if item is not None else "" for item in items]
            if current not in names:
                return None
            for item in items[names.index(current) + 1:]:
                if item is not None and item.get_state_set().contains(showing):
                    return item
            return None
        item = wait_for(other_row, "a row to pick", 10)
        row = item.get_name()
        # The list ignores a click that comes too soon after it opened, as
        # the second half of the click that opened it: click until it takes.
        # Rows report the width of their text, which may pass the list's
        # edge: aim at the middle of the list.
        target = self.centre(listed)[0], self.centre(item)[1]
        for _ in range(20):
            self.xdotool("mousemove", *map(str, target), "click", "1")
            try:
                wait_for(lambda: not listed.get_state_set().contains(showing), "the list to close", 1)
                break
            except AssertionError:
                continue
        return row

    def pick_with_keyboard(self, popup, window):
        """Moves the keyboard focus to the popup with Tab and picks the next
        row with Down; returns that row's text."""
        self.xdotool("windowfocus", "--sync", window)
        focused = self.Atspi.StateType.FOCUSED
        for _ in range(20):
            if popup.get_state_set().contains(focused):
                break
            self.xdotool("key", "Tab")
            pump_events()
        self.assertTrue(popup.get_state_set().contains(focused), "Tab never reached the popup")
        before = self.Atspi.Text.get_text(popup, 0, -1)
        self.xdotool("key", "Down")
        return wait_for(lambda: (self.Atspi.Text.get_text(popup, 0, -1) != before
                                 and self.Atspi.Text.get_text(popup, 0, -1)),
                        "Down to pick the next row", 10)

    def check_popups(self, names, window):
        for name in names:
            with self.subTest(popup=name):
                popup = self.find(name=name, role="combo box")
                self.assertIsNotNone(popup, name)
                text, _ = self.value_of(popup)
                self.assertNotEqual(text, "")
                self.shows(popup, name, text)
                self.shows(popup, name, self.pick_with_mouse(popup))
                self.shows(popup, name, self.pick_with_keyboard(popup, window))

    def test_1_main_window_popups(self):
        main = next(window for size, window in
                    top_windows(self.program.pid, self.machine.env["DISPLAY"]).items()
                    if size[0] >= 720)
        # Clicks and keys go to the text field first; Tab leads on from it.
        field = self.find(name="Texte", role="text")
        self.xdotool("mousemove", *map(str, self.centre(field)), "click", "1")
        self.check_popups(("Police de texte", "Taille", "Couleur"), main)

    def test_2_preferences_popups(self):
        self.find(name="Préférences...", role="menu item").do_action(0)
        wait_for(lambda: self.find(name="Police texte par défaut", role="combo box"),
                 "the preferences window")
        prefs = wait_for(lambda: top_windows(self.program.pid, self.machine.env["DISPLAY"])
                         .get((404, 316)), "the preferences window on screen")
        self.check_popups(("Police texte par défaut", "Taille de police par défaut"), prefs)


class HiddenKeysSeenFromAnotherProcess(ProgramTest):
    """Keys of the keyboard not shown cannot be clicked, and assistive
    technology cannot press them either; shown keys keep their action."""

    @staticmethod
    def font_dirs():
        # Ortavine alone: the English keyboard stays hidden for good.
        alone = Path(tempfile.mkdtemp(dir=HiddenKeysSeenFromAnotherProcess.machine.root))
        for font in Path(ARGS.fonts_dir).iterdir():
            if font.name.startswith("Ortavine") and not font.name.startswith("OrtavineGB"):
                shutil.copy(font, alone / font.name)
        return [alone]

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        wait_for(lambda: cls.find(name="Continuer", role="push button"), "the alert").do_action(0)
        wait_for(lambda: cls.find(name="Gras"), "the main window's controls")

    def test_hidden_key_has_no_press(self):
        theta = self.find(name="θ", role="push button")  # English keyboard only
        self.assertIsNotNone(theta)
        self.assertFalse(theta.get_state_set().contains(self.Atspi.StateType.SHOWING))
        self.assertNotIn("press", actions(self.Atspi, theta))
        shown = self.find(name="ɔ̃", role="push button")
        self.assertIn("press", actions(self.Atspi, shown))


class AlertSeenFromAnotherProcess(ProgramTest):
    @staticmethod
    def font_dirs():
        return []  # neither phonetic font

    def test_alert_named_by_its_heading(self):
        heading = "Les polices Ortavine et OrtavineGB ne sont pas installées!"
        alert = wait_for(lambda: self.find(name=heading), "the alert")
        self.assertEqual(alert.get_role_name(), "alert")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--klavoria", required=True)
    parser.add_argument("--fonts-dir", required=True)
    ARGS, rest = parser.parse_known_args()
    with tempfile.TemporaryDirectory() as folder:
        machine = None
        try:
            machine = Machine(Path(folder))
            ProgramTest.machine = machine
            ProgramTest.Atspi = atspi(machine)
            result = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
        except Skip as reason:
            print(f"skipped: {reason}")
            sys.exit(SKIPPED)
        finally:
            if machine:
                machine.close()
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)


if __name__ == "__main__":
    main()
