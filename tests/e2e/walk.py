# Walks through the setup on a virtual screen as far as its pages go, pressing the default
# button on each, and saves a picture of every page, browser and message into a folder.
"""walk.py DIST [--out artifacts/screens] [--prefix build/run-prefix] [--size 1024x768]

The backdrop, each page, each browser (opened with Browse, then cancelled), each message box.
Enter/OK goes on; a question is answered Yes. The walk stops when the program ends, or when
no new window appears within a few seconds; then it closes the main window.
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import IDOK, IDYES, Session  # noqa: E402

IDC_BROWSE = 100
IDC_PROGRESS = 214
QUIET_SECONDS = 6


def page_name(s, page):
    controls = {c.id: c for c in s.controls(page.hwnd)}
    first = controls.get(IDOK)
    names = {"I Agree": "agreement", "Next": "destination", "Finnish": "shortcut"}
    if first is not None and first.text in names:
        return names[first.text], controls
    if IDC_PROGRESS in controls:
        return "copy", controls
    return "page", controls


class Walk:
    def __init__(self, s, out):
        self.s, self.out, self.count = s, out, 0
        self.seen = set()

    def shot(self, name):
        self.count += 1
        path = os.path.join(self.out, "%02d-%s.png" % (self.count, name))
        self.s.screenshot(path)
        print("  %s" % os.path.basename(path))

    def answer_boxes(self, timeout):
        """Shoots and answers every message box that comes within timeout; True if one came."""
        any_box = False
        while True:
            box = self.s.message_box(timeout=timeout)
            if box is None:
                return any_box
            any_box = True
            print("message %r: %r" % (box.caption, box.text))
            self.shot("message-" + (box.caption or "untitled").replace(" ", "-").lower())
            self.s.answer(box, IDYES if IDYES in box.buttons else IDOK if IDOK in box.buttons else box.buttons[0])
            timeout = 1

    def browse(self, page, name):
        self.s.click(page.hwnd, IDC_BROWSE)
        browser = self.s.find_window("#32770", owner=page.hwnd, timeout=5)
        if browser is None:
            print("%s: Browse opened nothing" % name)
            self.answer_boxes(0.5)
            return
        print("%s browser %r" % (name, browser.title))
        self.shot(name + "-browser")
        self.s.click(browser.hwnd, 2)
        if not self.s.wait_gone(browser.hwnd, 5):
            print("the browser stayed after Cancel")

    def run(self):
        s = self.s
        main = s.main_window(timeout=15)
        self.shot("backdrop")
        while True:
            if s.wait_exit(0) is not None:
                print("SETUP.EXE ended with exit code %d" % s.exit_code)
                return
            page = s.find_window("#32770", "", owner=main.hwnd, timeout=QUIET_SECONDS,
                                 exclude=list(self.seen))
            if page is None:
                if self.answer_boxes(0.5):
                    continue
                print("no further page within %d s" % QUIET_SECONDS)
                return
            self.seen.add(page.hwnd)
            name, controls = page_name(s, page)
            print("page: %s" % name)
            self.shot(name)
            if IDC_BROWSE in controls:
                self.browse(page, name)
            if IDOK in controls:
                s.click(page.hwnd, IDOK)
            # Pages without a default button (the copy page) end by themselves.
            deadline = time.monotonic() + (60 if name == "copy" else 5)
            while not s.wait_gone(page.hwnd, 0.5):
                if self.answer_boxes(0.1):
                    continue
                if s.wait_exit(0) is not None:
                    break
                if time.monotonic() > deadline:
                    print("the %s page stays; stopping" % name)
                    return
            self.answer_boxes(0.5)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dist")
    parser.add_argument("--out", default=os.path.join(harness.ARTIFACTS, "screens"))
    parser.add_argument("--prefix", default=None, help="folder for the Wine prefix (kept afterwards)")
    parser.add_argument("--size", default="1024x768")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    for f in os.listdir(out):
        if f.endswith(".png"):
            os.unlink(os.path.join(out, f))
    with Session("walk", width, height, root=args.prefix) as s:
        root = s.add_drive("d", args.dist)
        s.start_setup(root, exe=root + "SETUP.EXE")
        walk = Walk(s, out)
        try:
            walk.run()
        finally:
            if s.wait_exit(0) is None:
                main_window = s.find_window("SETUP", "SETUP", timeout=0)
                if main_window is not None:
                    s.close_window(main_window.hwnd)
                code = s.wait_exit(10)
                print("closed the main window; exit code %s" % code)
    print("screens: %s (%d pictures)" % (out, walk.count))


if __name__ == "__main__":
    main()
