# The core of an installation with Wine reporting each Windows version in turn: the whole
# installation with Enter on every page, a cancel in the middle of the copy, and walking both
# folder browsers. The prefixes are stock ones: nothing is prepared for a version. What differs
# by design is the programs folder: the NT family takes the all-users one, the 95 family the
# user's, both as the shell reports them.
import os
import time
import unittest

from harness import IDCANCEL, IDOK, IDYES, E2EError, Session
from harness import NAME
from test_copy import DEFAULT_DIR, ORIGINALS, ROWS, Copying, read
from test_shortcut import COMMON_PROGRAMS, IDC_BROWSE, IDC_SHORTCUT_DIR, IDC_START_MENU_LIST, \
    IDC_START_MENU_PATH, Installing, double_click_item

FAMILY_95 = ("win95", "win98", "winme")
FAMILY_NT = ("nt40", "win2k", "winxp", "win7", "win10")
PARENT = "........"
# The destination page's folder browser ("IDD_BROWSE").
BROWSER_PATH_LINE, BROWSER_LIST = 102, 107


# What "ver" prints in each mode: the start of the version Wine reports to every program.
VERSIONS = {"win95": "4.0.", "win98": "4.10.", "winme": "4.90.", "nt40": "4.0.1381", "win2k": "5.0.2195",
            "winxp": "5.1.2600", "win7": "6.1.7601", "win10": "10.0."}


def report_version(s, mode):
    """Makes Wine report mode in this prefix and checks that a program started there sees it."""
    s.set_windows_version(mode)
    shown = s.wine("cmd", "/c", "ver").strip()
    if not shown.startswith("Microsoft Windows " + VERSIONS[mode]):
        raise E2EError("Wine reports %r in mode %s" % (shown, mode))


def user_programs(s):
    """The user's programs folder of the prefix, as Wine's shell lays it out."""
    users = [n for n in os.listdir(os.path.join(s.prefix, "drive_c", "users")) if n.lower() != "public"]
    if len(users) != 1:
        raise E2EError("expected one user folder in the prefix, found %s" % users)
    return "C:\\users\\%s\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs" % users[0]


def expected_programs(s, mode):
    return user_programs(s) if mode in FAMILY_95 else COMMON_PROGRAMS


class InVersion(Installing):
    """An installation with Wine reporting mode, set in the stock prefix before SETUP.EXE starts."""

    def __init__(self, test, mode):
        super().__init__(test)
        self.mode = mode

    def open(self):
        Session.open(self)
        root = self.medium()  # mapped before Wine starts, so that the drive list has it
        report_version(self, self.mode)
        self.start_setup(root)

    def check_files(self, test):
        base = self.unix_path(self.install_dir)
        for row, (_, dest) in enumerate(ROWS):
            test.assertEqual(read(os.path.join(base, *dest.split("/"))), read(os.path.join(ORIGINALS, dest)),
                             "%s row %d: %s" % (self.mode, row, dest))

    def items(self, dialog, control):
        return sorted(item.text for item in self.list_items(dialog.hwnd, control))

    def double_click(self, dialog, control, path_line, text):
        """Double-clicks the item with this text; returns the path line once it has changed."""
        for item in self.list_items(dialog.hwnd, control):
            if item.text == text:
                return double_click_item(self, dialog.hwnd, control, path_line, item.index)
        raise E2EError("no item %r in %s" % (text, self.items(dialog, control)))


class CopyingInVersion(Copying):
    def __init__(self, test, mode):
        super().__init__(test)
        self.mode = mode

    def start_setup(self, *args, **kwargs):
        report_version(self, self.mode)
        return super().start_setup(*args, **kwargs)


class VersionMatrix(unittest.TestCase):
    def enter_on_every_page(self, mode):
        with InVersion(self, mode) as s:
            page = s.to_shortcut_page()
            programs = expected_programs(s, mode)
            folder = programs + "\\" + NAME
            self.assertEqual(s.text(page.hwnd, IDC_SHORTCUT_DIR), folder, mode)
            s.finish_and_close(self, page, folder)
            s.check_files(self)
            s.check_installed(self, folder)
            other = COMMON_PROGRAMS if mode in FAMILY_95 else user_programs(s)
            self.assertFalse(os.path.exists(s.unix_path(other + "\\" + NAME)), "only the family's own folder")

    def cancel_in_the_copy(self, mode):
        with CopyingInVersion(self, mode) as s:
            deadline = time.monotonic() + 20
            while len(s.installed()) < 4 and time.monotonic() < deadline:
                time.sleep(0.02)
            box = s.cancel_and_wait_question()
            placed = s.installed()
            self.assertEqual(placed, list(range(len(placed))), "rows are placed in order")
            self.assertTrue(0 < len(placed) < 24, placed)
            s.answer(box, IDYES)
            closing = s.answer_message_box(IDOK, caption="Setup canceled")
            self.assertEqual(closing.text, "Program will exit")
            self.assertEqual(s.wait_exit(), 5)
            self.assertEqual(s.installed(), [], "every placed file is removed")
            # The subfolders were made by this run and go with it.
            self.assertFalse(os.path.exists(os.path.join(s.unix(DEFAULT_DIR), "pages")))
            self.assertFalse(os.path.exists(os.path.join(s.unix(DEFAULT_DIR), "audio")))

    def both_browsers(self, mode):
        with InVersion(self, mode) as s:
            page = s.next_page("I Agree")
            s.key(page.hwnd, "Enter")
            page = s.next_page("Next")
            # The folder browser: up to the drive root, down into the listed Program Files.
            s.click(page.hwnd, IDC_BROWSE)
            browser = s.wait_window("#32770", "Setup - directory", owner=page.hwnd)
            self.assertEqual(s.text(browser.hwnd, BROWSER_PATH_LINE), DEFAULT_DIR)
            self.assertEqual(s.double_click(browser, BROWSER_LIST, BROWSER_PATH_LINE, PARENT), "C:\\" + NAME)
            self.assertNotIn(PARENT, s.items(browser, BROWSER_LIST))
            program_files = [t for t in s.items(browser, BROWSER_LIST) if t.lower() == "program files"]
            self.assertEqual(len(program_files), 1, s.items(browser, BROWSER_LIST))
            chosen = s.double_click(browser, BROWSER_LIST, BROWSER_PATH_LINE, program_files[0])
            self.assertEqual(chosen, "C:\\%s\\%s" % (program_files[0], NAME))
            s.click(browser.hwnd, IDOK)
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            self.assertEqual(s.text(page.hwnd, 101), chosen)
            s.install_dir = chosen
            s.key(page.hwnd, "Enter")
            page = s.wait_page(timeout=20, exclude=s.seen)
            s.seen.append(page)
            if s.button_text(page) != "Finnish":
                page = s.next_page("Finnish", timeout=60)

            # The Start Menu browser: into the new folder, then up to the Start Menu folder and no higher.
            programs = expected_programs(s, mode)
            start_menu = programs.rsplit("\\", 1)[0]
            browser = s.open_browser(page)
            self.assertEqual(s.text(browser.hwnd, IDC_START_MENU_PATH), programs + "\\" + NAME)
            walk = [(NAME, programs + "\\" + NAME + "\\" + NAME), (PARENT, programs + "\\" + NAME),
                    (PARENT, start_menu + "\\" + NAME)]
            for item, line in walk:
                self.assertEqual(s.double_click(browser, IDC_START_MENU_LIST, IDC_START_MENU_PATH, item), line, mode)
            listed = s.items(browser, IDC_START_MENU_LIST)
            self.assertNotIn(PARENT, listed, "the Start Menu folder is as high as the browser climbs")
            self.assertIn("Programs", listed)
            self.assertEqual(s.double_click(browser, IDC_START_MENU_LIST, IDC_START_MENU_PATH, "Programs"),
                             programs + "\\" + NAME)
            s.click(browser.hwnd, IDCANCEL)
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            self.assertEqual(s.text(page.hwnd, IDC_SHORTCUT_DIR), programs + "\\" + NAME)
            s.finish_and_close(self, page, programs + "\\" + NAME)
            s.check_installed(self, programs + "\\" + NAME)


def add_modes(cls):
    """One scenario per mode and behaviour, so that they run side by side."""
    for mode in FAMILY_95 + FAMILY_NT:
        for behaviour in ("enter_on_every_page", "cancel_in_the_copy", "both_browsers"):
            def scenario(self, mode=mode, behaviour=behaviour):
                getattr(self, behaviour)(mode)
            scenario.__name__ = "test_%s_%s" % (mode, behaviour)
            setattr(cls, scenario.__name__, scenario)
    return cls


VersionMatrix = add_modes(VersionMatrix)

if __name__ == "__main__":
    unittest.main()
