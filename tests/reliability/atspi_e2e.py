# SPDX-License-Identifier: GPL-3.0-or-later
"""A screen reader's view: the real klavoria program on a private Xvfb with
its own session bus and accessibility bus, started on a preferences file
whose font name holds ";", or after pasting rich text whose runs name such
fonts (Qt 6.4's accessibility bridge cuts a character's
attributes at every ";" and then reads past the end of a part that has no
":", which may crash it), text typed; then an AT-SPI
client reads the attributes of every character of every text in the
program. The program must still run, and every family the reader sees must
be whole. Exits 77 (skipped, with the reason) where the buses or the AT-SPI
bindings cannot start."""

import os
import subprocess
import sys
import tempfile
import unittest

import desktop

ARGS = None
DISPLAY = None
FIELD_INSIDE = (360, 69 + 110)


def start_buses(env):
    """A session bus and the accessibility bus on it; returns the processes."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        bus.kill()
        return None, []
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return address, [launcher, bus]


CLIENT = r'''
import sys, time, warnings
warnings.simplefilter("ignore", DeprecationWarning)
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def texts(node, depth=0):
    if node is None or depth > 40:
        return
    try:
        if node.get_text_iface() is not None:
            yield node
        for i in range(node.get_child_count()):
            yield from texts(node.get_child_at_index(i), depth + 1)
    except Exception:
        return

deadline = time.monotonic() + 20
app = None
while app is None and time.monotonic() < deadline:
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        child = desktop.get_child_at_index(i)
        if child is not None and child.get_process_id() == int(sys.argv[1]):
            app = child
    if app is None:
        time.sleep(0.1)
if app is None:
    print("NOAPP")
    sys.exit(3)
read = 0
for node in texts(app):
    text = node.get_text_iface()
    count = Atspi.Text.get_character_count(node)
    for offset in range(count):
        attributes = Atspi.Text.get_attribute_run(node, offset, True)
        read += 1
        family = attributes[0].get("family-name", "") if attributes[0] else ""
        # Qt quotes the name; a name the bridge cut at its ";" lost the
        # closing quote (and reading the rest is out of bounds in Qt).
        if ";" in family or (family.startswith('"') and (len(family) < 2 or not family.endswith('"'))):
            print("UNSAFE", offset, repr(family))
print("READ", read)
'''


class ScreenReader(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.machine = desktop.Machine(self.folder.name, DISPLAY, ARGS.fonts_dir)
        self.address, self.buses = start_buses(self.machine.env)
        if not self.address:
            self.skipTest("the session bus did not start")
        # Qt turns its bridge on when a screen reader is running; say one is.
        self.machine.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.program = None

    def tearDown(self):
        if self.program:
            desktop.stop(self.program)
        for process in self.buses:
            desktop.stop(process)
        self.folder.cleanup()

    def read_every_character(self):
        client = subprocess.run([sys.executable, "-c", CLIENT, str(self.program.pid)],
                                env=self.machine.env, capture_output=True, text=True, timeout=120)
        return client.stdout + client.stderr

    def test_hostile_name_from_the_preferences_file(self):
        name = b"Foo;Bar"
        self.machine.prefs.write_bytes(bytes([len(name)]) + name + (2).to_bytes(2, "little"))
        self.program = self.machine.start(ARGS.klavoria)
        window, menu_height = self.machine.main_window(self.program)
        self.machine.click(window, FIELD_INSIDE[0], FIELD_INSIDE[1] + menu_height)
        self.machine.type(window, "abc")
        self.machine.key(window, "ctrl+a")
        desktop.wait_for(lambda: self.machine.clipboard("UTF8_STRING", "primary") == "abc", 10,
                         "the typed text")
        output = self.read_every_character()
        self.assertIsNone(self.program.poll(), f"the program ended: {output}")
        self.assertNotIn("NOAPP", output, "the program never showed on the accessibility bus")
        self.assertNotIn("UNSAFE", output)
        read = [int(line.split()[1]) for line in output.splitlines() if line.startswith("READ")]
        self.assertTrue(read and read[0] >= 3, output)

    def test_hostile_names_from_a_paste(self):
        # Another program offers rich text whose runs name fonts that Qt
        # cannot carry; the paste must give them families it can.
        html = ("<meta charset='utf-8'><span style=\"font-family:'Foo;Bar'\">abc</span>"
                "<span style=\"font-family:'Qux;'\">def</span>"
                "<span style=\"font-family:'A:B;C'\">ghi</span>")
        self.program = self.machine.start(ARGS.klavoria)
        window, menu_height = self.machine.main_window(self.program)
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "text/html", "-i"],
                                 env=self.machine.env, stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            owner.stdin.write(html.encode("utf-8"))
            owner.stdin.close()
            # xclip takes the selection a moment after it starts.
            desktop.wait_for(lambda: "text/html" in (self.machine.clipboard("TARGETS") or ""), 10,
                             "the other program's clipboard")
            self.machine.click(window, FIELD_INSIDE[0], FIELD_INSIDE[1] + menu_height)
            self.machine.key(window, "ctrl+v")
            self.machine.key(window, "ctrl+a")
            desktop.wait_for(
                lambda: self.machine.clipboard("UTF8_STRING", "primary") == "abcdefghi", 10,
                "the pasted text")
        finally:
            desktop.stop(owner)
        output = self.read_every_character()
        self.assertIsNone(self.program.poll(), f"the program ended: {output}")
        self.assertNotIn("NOAPP", output, "the program never showed on the accessibility bus")
        self.assertNotIn("UNSAFE", output)
        read = [int(line.split()[1]) for line in output.splitlines() if line.startswith("READ")]
        self.assertTrue(read and read[0] >= 9, output)


def configure(args, display):
    global ARGS, DISPLAY
    ARGS, DISPLAY = args, display


def probe():
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        return "at-spi-bus-launcher is missing (package at-spi2-core)"
    bindings = subprocess.run([sys.executable, "-c", "import gi; gi.require_version('Atspi', '2.0')"],
                              capture_output=True, text=True)
    if bindings.returncode != 0:
        return "the AT-SPI bindings are missing (python3-gi, gir1.2-atspi-2.0)"
    return None


if __name__ == "__main__":
    desktop.run_tests(configure, tools=("dbus-daemon", "xclip"), probe=probe)
