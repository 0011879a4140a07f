# SPDX-License-Identifier: GPL-3.0-or-later
"""Looks at the running program as a screen reader does (AT-SPI), for
tests/e2e/fresh_clone.sh. Run with /usr/bin/python3 inside a session bus:

  desktop_session.py main-window --timeout S [--pid P] [--screenshot FILE]
                                   [--pid-file FILE]
      waits until the main window is there with both keyboards: the radio
      buttons "Française" and "Anglaise" enabled, and a click of the mouse
      on each showing its keyboard; fails at once if process P ends first;
      writes the program's process id to the pid file.
  desktop_session.py quit --timeout S
      clicks "Quitter" in the main window and waits until the program is
      gone.
  desktop_session.py menu-entry FILE
      prints the command line GLib's own loader reads from a menu entry,
      and fails when GLib refuses the entry."""

import argparse
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("Gio", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

APPLICATION = "Klavoria"
KEYBOARDS = ("Française", "Anglaise")


def application():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        child = desktop.get_child_at_index(index)
        if child is not None and child.get_name() == APPLICATION:
            return child
    return None


def find_all(node, role, name=None):
    """Every descendant with this role (and name), depth first."""
    found = []
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is None:
            continue
        if child.get_role_name() == role and name in (None, child.get_name()):
            found.append(child)
        found += find_all(child, role, name)
    return found


def find(node, role, name):
    found = find_all(node, role, name)
    return found[0] if found else None


def has(node, state):
    return node.get_state_set().contains(state)


def wait_until(condition, timeout, what, pid=None):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            value = condition()
        except GLib.Error:
            value = None  # the tree changed under us
        if value:
            return value
        if pid is not None and not os.path.exists(f"/proc/{pid}"):
            sys.exit(f"process {pid} ended before {what}")
        time.sleep(0.2)
    sys.exit(f"timed out after {timeout} s waiting for {what}")


def radio_buttons():
    app = application()
    if app is None:
        return None
    buttons = [find(app, "radio button", name) for name in KEYBOARDS]
    return buttons if all(buttons) else None


def shown_pages():
    """For each page panel of the window (the keyboard and its strip), the
    index of the page on screen."""
    pages = []
    for panel in find_all(application(), "layered pane"):
        children = [panel.get_child_at_index(i) for i in range(panel.get_child_count())]
        pages.append([i for i, child in enumerate(children) if has(child, Atspi.StateType.SHOWING)])
    return pages


def click(node):
    """A click of the mouse in the middle of the control, as a user's."""
    box = node.get_extents(Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "1"], check=True)


def main_window(args):
    buttons = wait_until(radio_buttons, args.timeout, "the main window", args.pid)
    if args.pid_file:
        with open(args.pid_file, "w", encoding="utf-8") as file:
            print(application().get_process_id(), file=file)
    for name, button in zip(KEYBOARDS, buttons):
        if not (has(button, Atspi.StateType.ENABLED) and has(button, Atspi.StateType.SENSITIVE)):
            sys.exit(f'the keyboard "{name}" cannot be chosen')
    french, english = buttons
    if not has(french, Atspi.StateType.CHECKED):
        sys.exit('the window opened without "Française" chosen')
    french_pages = shown_pages()
    if not french_pages or any(page != [0] for page in french_pages):
        sys.exit(f"the French keyboard is not the one shown: pages {french_pages}")
    click(english)
    wait_until(lambda: has(english, Atspi.StateType.CHECKED) and all(page == [1] for page in shown_pages()),
               10, 'the English keyboard shown after a click on "Anglaise"')
    if args.screenshot:
        subprocess.run(["import", "-window", "root", args.screenshot], check=True)
    click(french)
    wait_until(lambda: has(french, Atspi.StateType.CHECKED) and shown_pages() == french_pages,
               10, 'the French keyboard shown again after a click on "Française"')
    print("main window open; a click on each radio button shows its keyboard")


def quit_program(args):
    app = wait_until(application, args.timeout, "the program")
    button = find(app, "push button", "Quitter")
    if button is None:
        sys.exit('no "Quitter" button')
    button.do_action(0)
    wait_until(lambda: application() is None, args.timeout, "the program to end")
    print("program closed with its Quitter button")


def menu_entry(args):
    info = Gio.DesktopAppInfo.new_from_filename(args.entry)
    if info is None:
        sys.exit(f"GLib refuses {args.entry}")
    print(" ".join(GLib.shell_parse_argv(info.get_commandline())[1]))


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    opened = commands.add_parser("main-window")
    opened.add_argument("--timeout", type=float, required=True)
    opened.add_argument("--pid", type=int)
    opened.add_argument("--screenshot")
    opened.add_argument("--pid-file", help="where to write the program's process id")
    opened.set_defaults(run=main_window)
    closing = commands.add_parser("quit")
    closing.add_argument("--timeout", type=float, required=True)
    closing.set_defaults(run=quit_program)
    entry = commands.add_parser("menu-entry")
    entry.add_argument("entry")
    entry.set_defaults(run=menu_entry)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
