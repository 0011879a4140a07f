#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Soak: drives the real klavoria program (Release, in build-bench) on a
private Xvfb for a set time, as a user would, in a loop: phonetic key clicks,
typing, selections, toolbar picks (size, colour, bold), "Copier", undo and
redo, "Tout effacer", opening and closing the preferences and about windows.
Samples the program's resident memory (VmRSS) and reports its growth per
1,000 operations after the first minute (target: under 1 MiB), and whether it
levels off (the last third against the whole).

    bench/soak.py [--minutes 15] [--quick] [--build DIR] [--no-build]

--quick runs for 90 seconds, to check that the script works."""

import argparse
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "reliability"))
import desktop  # noqa: E402

# Places in the main window's content area (the window adds its menu bar).
FIELD = (360, 69 + 110)
KEYS = [(36 + 20, 245 + 20), (88 + 20, 245 + 20), (648 + 20, 405 + 16)]
SIZE_POPUP = (533 + 29, 7 + 9)
COLOUR_POPUP = (604 + 48, 7 + 9)
BOLD = (604 + 12, 34 + 12)
COPY = (446 + 42, 474 + 10)
CLEAR = (199 + 49, 8 + 10)
TARGET_MIB_PER_1000 = 1.0


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def slope(points):
    """Least-squares slope of y on x."""
    n = len(points)
    if n < 2:
        return 0.0
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / sxx if sxx else 0.0


class Driver:
    def __init__(self, machine, program):
        self.m = machine
        self.program = program
        self.window, self.menu = machine.main_window(program)
        self.ops = 0
        self.step = 0

    def at(self, place):
        return place[0], place[1] + self.menu

    def click(self, place):
        self.m.click(self.window, *self.at(place))

    def only_main(self, what):
        desktop.wait_for(lambda: list(self.m.windows(self.program.pid)) == [self.window], 10, what)

    def popup(self, place, *keys):
        self.click(place)
        other = self.m.other_window(self.program, self.window)
        self.m.key(other, *keys)
        self.only_main("the popup to close")

    def menu_window(self, item):
        window = self.m.open_from_file_menu(self.program, self.window, self.menu, item)
        self.m.key(window, "Escape")
        self.only_main("the window to close")

    def one_round(self):
        """One pass over every kind of operation; returns how many it did."""
        s = self.step
        self.step += 1
        actions = [
            lambda: self.click(FIELD),
            lambda: self.click(KEYS[s % len(KEYS)]),
            lambda: self.m.type(self.window, "le chat "),
            lambda: self.click(KEYS[(s + 1) % len(KEYS)]),
            lambda: self.m.key(self.window, "shift+Left", "shift+Left"),
            lambda: self.popup(SIZE_POPUP, "Down" if s % 2 == 0 else "Up", "Return"),
            lambda: self.popup(COLOUR_POPUP, "Down" if s % 2 == 0 else "Up", "Return"),
            lambda: self.click(BOLD),
            lambda: self.click(COPY),
            lambda: self.m.key(self.window, "ctrl+z"),
            lambda: self.m.key(self.window, "ctrl+shift+z"),
            lambda: self.menu_window(desktop.PREFERENCES_ITEM),
            lambda: self.menu_window(desktop.ABOUT_ITEM),
        ]
        if s % 5 == 4:
            actions.append(lambda: self.click(CLEAR))
        for action in actions:
            action()
            if self.program.poll() is not None:
                raise SystemExit(f"the program ended after {self.ops} operations")
        self.ops += len(actions)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--minutes", type=float, default=15)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--build", default=os.environ.get("KLAVORIA_BENCH_BUILD", str(ROOT / "build-bench")))
    parser.add_argument("--no-build", action="store_true", help="use the build folder as it is")
    args = parser.parse_args()
    seconds = 90 if args.quick else args.minutes * 60
    desktop.require("Xvfb", "xdotool", "xwininfo", "xclip")

    build = Path(args.build)
    if not args.no_build:
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DBUILD_TESTING=OFF"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", str(build), "-j2", "--target", "klavoria", "klavoria_fonts"],
                       check=True, stdout=subprocess.DEVNULL)

    xvfb, display = desktop.start_xvfb()
    samples = []  # (seconds, operations, KiB)
    try:
        with tempfile.TemporaryDirectory() as folder:
            machine = desktop.Machine(folder, display, build / "fonts")
            program = machine.start(str(build / "klavoria"))
            try:
                driver = Driver(machine, program)
                began = time.monotonic()
                next_sample = 0.0
                while True:
                    now = time.monotonic() - began
                    if now >= next_sample:
                        samples.append((now, driver.ops, rss_kib(program.pid)))
                        print(f"{now:7.1f} s {driver.ops:7d} operations {samples[-1][2] / 1024:8.1f} MiB",
                              flush=True)
                        next_sample += 10
                    if now >= seconds:
                        break
                    driver.one_round()
            finally:
                desktop.stop(program)
    finally:
        desktop.stop(xvfb)

    settled = [(ops, kib / 1024) for t, ops, kib in samples if t >= 60] or [(ops, kib / 1024) for _, ops, kib in samples]
    overall = slope(settled) * 1000
    last = settled[len(settled) * 2 // 3:]
    late = slope(last) * 1000 if len(last) >= 2 else overall
    elapsed, ops, kib = samples[-1]
    print()
    print(f"ran {elapsed / 60:.1f} min, {ops} operations ({ops / elapsed:.1f} a second), "
          f"RSS {samples[0][2] / 1024:.1f} MiB at start, {kib / 1024:.1f} MiB at the end")
    print(f"growth after the first minute: {overall:.3f} MiB per 1,000 operations "
          f"(target under {TARGET_MIB_PER_1000}); last third: {late:.3f} MiB per 1,000")
    print("met" if overall < TARGET_MIB_PER_1000 else "NOT met")


if __name__ == "__main__":
    main()
