#!/usr/bin/env python3
"""The unattended run: SETUP.EXE from dist/ driven through every page as soon as each comes up
(button 1 of the agreement, destination and shortcut pages, OK of the closing message), in a
fresh prefix each run. Prints the time from the main window to the end of the process, and the
floor the setup's own timers give it: the four step events and one copy tick per row and the one
that ends the copy page.

Usage: tools/bench/unattended_bench.py [RUNS]   (default 3)"""
import os
import re
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from harness import IDOK, Session  # noqa: E402


def constant(name, header):
    with open(os.path.join(ROOT, header)) as source:
        return int(re.search(r"\b%s = (\d+);" % name, source.read()).group(1))


STEP_PERIOD_MS = constant("STEP_PERIOD_MS", "src/state/constants.h")
COPY_TICK_MS = constant("COPY_TICK_MS", "src/state/constants.h")
ROWS = constant("MANIFEST_ROWS", "src/install/manifest.h")
# Agreement, destination, copy page, closing message; then every row's tick and the last.
FLOOR_MS = 4 * STEP_PERIOD_MS + (ROWS + 1) * COPY_TICK_MS


def one_run(number):
    with Session("unattended-bench-%d" % number) as s:
        s.start_setup(s.medium())
        s.main_window()
        started = time.monotonic()
        seen = []
        for button in ("I Agree", "Next", "Finnish"):
            while True:
                page = s.wait_page(timeout=60, exclude=seen)
                seen.append(page)
                if {c.id: c.text for c in s.controls(page.hwnd)}.get(IDOK) == button:
                    break  # else the copy page, which needs no answer
            s.click(page.hwnd, IDOK)
        s.answer(s.wait_message_box(timeout=60), IDOK)
        code = s.wait_exit(60)
        ended = time.monotonic()
        if code != 0:
            raise SystemExit("unattended run %d: exit code %s" % (number, code))
        # The shell's folder window outlives the setup; the session's end takes it down.
        return (ended - started) * 1000


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    print("machine: %d cores, load %s" % (os.cpu_count(), open("/proc/loadavg").read().split()[0]))
    times = []
    for number in range(runs):
        times.append(one_run(number))
        print("run %d: %.0f ms" % (number + 1, times[-1]))
    median = statistics.median(times)
    limit = FLOOR_MS * 1.25
    print("unattended run, main window to exit: median %.0f ms, best %.0f ms; floor %d ms (%d step events x %d ms"
          " + %d copy ticks x %d ms): %.2f x floor (goal 1.25 x = %.0f ms: %s)"
          % (median, min(times), FLOOR_MS, 4, STEP_PERIOD_MS, ROWS + 1, COPY_TICK_MS, median / FLOOR_MS, limit,
             "within" if median <= limit else "OUTSIDE"))


if __name__ == "__main__":
    main()
