# Walks through the setup on a virtual screen as far as its pages go, pressing the default
# button on each, and saves a picture of every page, browser and message into a folder.
"""walk.py DIST [--out artifacts/screens] [--prefix build/run-prefix] [--size 1024x768] [--fixed]

The backdrop, each page, each browser (opened with Browse, then cancelled), each message box.
Enter/OK goes on; a question is answered Yes. The walk stops when the program ends, or when
no new window appears within a few seconds; then it closes the main window.

--fixed (make pictures): the same pictures on every machine. C: is the prefix's drive_c under an
overlay whose writes go to a RAM disk of a fixed size, so the free space shown is that size less
what the run wrote; the copy page is taken at one fixed row: the walk stops the copy with the
cancel question, steps it on one row at a time (answering No lets one slow tick place a row
before the next cancel asks again), and moves the question off the screen for the picture.
Needs the right to mount (root).
"""
import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import IDOK, IDYES, Session  # noqa: E402
from monkey import INSTALLED  # noqa: E402

IDC_BROWSE = 100
IDC_PAGE_LINE = 101
IDC_PROGRESS = 214
QUIET_SECONDS = 6
IDCANCEL, IDNO = 2, 7
# --fixed: the size of C:'s RAM disk, and the row the copy page is taken at.
FIXED_DRIVE_MB = 256
PICTURE_ROW = 11
COPY_LINE = re.compile(r"TO: \\(.*)$")


class Overshot(harness.E2EError):
    """A busy machine let a tick pass before the cancel asked: the walk is made again."""


class FixedDriveSession(Session):
    """C: is an overlay of the prefix's drive_c with its writes on a RAM disk of FIXED_DRIVE_MB."""

    def prepare_prefix(self):
        self.mounts = []
        ram = os.path.join(self.dir, "c-ram")
        self.c_drive = os.path.join(self.dir, "c-drive")
        os.makedirs(ram)
        os.makedirs(self.c_drive)
        self._mount(["-t", "tmpfs", "-o", "size=%dm" % FIXED_DRIVE_MB, "tmpfs", ram])
        os.makedirs(os.path.join(ram, "upper"))
        os.makedirs(os.path.join(ram, "work"))
        self._mount(["-t", "overlay", "overlay", "-o", "lowerdir=%s,upperdir=%s,workdir=%s" % (
            os.path.join(self.prefix, "drive_c"), os.path.join(ram, "upper"), os.path.join(ram, "work")),
            self.c_drive])
        link = os.path.join(self.prefix, "dosdevices", "c:")
        os.unlink(link)
        os.symlink(self.c_drive, link)

    def _mount(self, words):
        done = subprocess.run(["mount"] + words[:-1] + [words[-1]], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            raise harness.E2EError("cannot mount for the fixed drive (root needed): %s" %
                                   done.stdout.decode(errors="replace").strip())
        self.mounts.append(words[-1])

    def close(self):
        # Wine first (it holds files on C:), then the mounts, newest first, then the prefix.
        self._wine_down()
        for point in reversed(getattr(self, "mounts", [])):
            subprocess.run(["umount", point], stdin=subprocess.DEVNULL)
        if getattr(self, "mounts", None):
            link = os.path.join(self.prefix, "dosdevices", "c:")
            if os.path.lexists(link):
                os.unlink(link)
            os.symlink("../drive_c", link)
            self.mounts = []
        super().close()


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
    def __init__(self, s, out, fixed=False):
        self.s, self.out, self.count = s, out, 0
        self.seen = set()
        self.fixed = fixed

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
            if self.fixed:
                # The shell's folder window shows its files' times, which change every minute:
                # it leaves the screen for the picture, as the cancel question does below.
                self.move_off_screen("^%s$" % re.escape(harness.NAME))
                self.settled_shot("message-" + (box.caption or "untitled").replace(" ", "-").lower())
            else:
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

    def copy_row(self, page):
        """The manifest row the copy page's line names, or -1."""
        try:
            match = COPY_LINE.search(self.s.text(page.hwnd, IDC_PAGE_LINE))
        except harness.E2EError:
            return -1
        rows = [r.lower() for r in INSTALLED]
        return rows.index(match.group(1).lower()) if match and match.group(1).lower() in rows else -1

    def ask_to_cancel(self, page):
        """Cancel on the copy page; returns its question once it is up."""
        self.s.click(page.hwnd, IDCANCEL)
        return self.s.wait_message_box(timeout=30, caption="Question")

    def shoot_copy_at_row(self, page, controls):
        s = self.s
        box = self.ask_to_cancel(page)
        row = self.copy_row(page)
        while row < PICTURE_ROW:
            # No: the copy goes on with slow ticks; one row later the next cancel asks again.
            s.answer(box, IDNO)
            deadline = time.monotonic() + 30
            while self.copy_row(page) == row and time.monotonic() < deadline:
                time.sleep(0.01)
            box = self.ask_to_cancel(page)
            row = self.copy_row(page)
        if row != PICTURE_ROW:
            raise Overshot("the copy went past row %d before the cancel asked (row %d)" % (PICTURE_ROW, row))
        # The question leaves the screen for the picture; the page below is drawn again.
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Question$"],
                                env=dict(os.environ, DISPLAY=s.display), stdout=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, check=True).stdout.split()[0]
        before = s.screen().data
        subprocess.run(["xdotool", "windowmove", window, str(s.width + 100), str(s.height + 100)],
                       env=dict(os.environ, DISPLAY=s.display), stdin=subprocess.DEVNULL, check=True)
        deadline = time.monotonic() + 10
        while s.screen().data == before and time.monotonic() < deadline:
            time.sleep(0.05)
        self.settled_shot("copy")
        s.answer(box, IDNO)

    def move_off_screen(self, title):
        """Moves every visible window of that title (a pattern) off the screen, if there is one."""
        env = dict(os.environ, DISPLAY=self.s.display)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=env,
                               stdout=subprocess.PIPE, stdin=subprocess.DEVNULL).stdout.split()
        for window in found:
            subprocess.run(["xdotool", "windowmove", window, str(self.s.width + 100), str(self.s.height + 100)],
                           env=env, stdin=subprocess.DEVNULL, check=True)

    def settled_shot(self, name):
        """A picture once two screens in a row are the same (the page has been drawn again)."""
        last = self.s.screen().data
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = self.s.screen().data
            if now == last:
                break
            last = now
        self.shot(name)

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
            if name == "copy" and self.fixed:
                self.shoot_copy_at_row(page, controls)
            else:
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
    parser.add_argument("--fixed", action="store_true", help="a drive of fixed size and a fixed copy row")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    for f in os.listdir(out):
        if f.endswith(".png"):
            os.unlink(os.path.join(out, f))
    for attempt in range(3):
        try:
            walk = walk_once(args, width, height, out)
            break
        except Overshot as e:
            print("%s; walking again" % e)
    else:
        sys.exit("the copy could not be held at row %d in three walks" % PICTURE_ROW)
    print("screens: %s (%d pictures)" % (out, walk.count))


def walk_once(args, width, height, out):
    with (FixedDriveSession if args.fixed else Session)("walk", width, height, root=args.prefix) as s:
        root = s.add_drive("d", args.dist)
        s.start_setup(root, exe=root + "SETUP.EXE")
        walk = Walk(s, out, args.fixed)
        try:
            walk.run()
        finally:
            if s.wait_exit(0) is None:
                main_window = s.find_window("SETUP", "SETUP", timeout=0)
                if main_window is not None:
                    s.close_window(main_window.hwnd)
                code = s.wait_exit(10)
                print("closed the main window; exit code %s" % code)
    return walk


if __name__ == "__main__":
    main()
