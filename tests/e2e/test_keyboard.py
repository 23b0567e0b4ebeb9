# The whole installation with the keyboard alone, as a user without a mouse meets it: Tab goes
# round every control of each page and browser (the order is recorded after each Tab), the arrow
# keys, Enter and Backspace walk both folder lists, Space presses a focused button, Enter in a box
# goes forward, and the closing message has the keys. No click reaches SETUP.EXE: every action is
# a key press through the driver. The scenario runs in the default Windows version mode and in
# one mode of each family.
import os
import time
import unittest

from harness import E2EError, Session
from harness import NAME, PROPOSED_DIR
from test_shortcut import Installing
from test_versions import expected_programs, report_version

# Controls: the pages, the folder browser ("IDD_BROWSE") and the Start Menu browser.
AGREEMENT_TEXT, BROWSE, PAGE_BOX = 199, 100, 101
PATH_LINE, DRIVE_BOX, FOLDER_NAME, FOLDER_LIST = 102, 104, 105, 107
START_MENU_PATH, START_MENU_LIST = 211, 212
PARENT = "........"


class KeyboardOnly(Installing):
    """An installation in Wine's version mode `mode` (None: the prefix's own), with a folder Apps
    in Program Files and a folder "Keys Folder" in the programs folder to choose with the keys."""

    def __init__(self, test, mode=None):
        super().__init__(test)
        self.mode = mode

    def open(self):
        Session.open(self)
        root = self.medium()
        if self.mode:
            report_version(self, self.mode)
        self.programs = expected_programs(self, self.mode or "win7")
        os.makedirs(self.unix_path("C:\\Program Files\\Apps"))
        os.makedirs(self.unix_path(self.programs + "\\Keys Folder"))
        self.start_setup(root)

    def focused(self, dialog):
        return self.focus(dialog.hwnd)

    def press(self, dialog, key):
        """One key press; after Tab, the focus once it has moved."""
        if key != "Tab":
            self.key(dialog.hwnd, key)
            return None
        before = self.focused(dialog).hwnd
        self.key(dialog.hwnd, key)
        deadline = time.monotonic() + 10
        while True:
            now = self.focused(dialog)
            if now.hwnd != before or time.monotonic() > deadline:
                return now
            time.sleep(0.05)

    def tab_order(self, dialog, count):
        """The control ids that take the focus after each of count Tabs."""
        return [self.press(dialog, "Tab").id for _ in range(count)]

    def tab_to(self, dialog, control):
        for _ in range(12):
            if self.focused(dialog).id == control:
                return
            self.press(dialog, "Tab")
        raise E2EError("Tab never reached control %d" % control)

    def wait_text(self, dialog, control, expected, timeout=10):
        deadline = time.monotonic() + timeout
        while self.text(dialog.hwnd, control) != expected and time.monotonic() < deadline:
            time.sleep(0.05)
        return self.text(dialog.hwnd, control)

    def selected(self, dialog, control):
        items = self.list_items(dialog.hwnd, control)
        return items, next((i.index for i in items if i.selected), None)

    def choose_in_list(self, dialog, control, text):
        """Moves the selection with Down (or Up) to the item, one key at a time, each once the
        list has moved for the last, as the user watching the list does."""
        for _ in range(40):
            items, at = self.selected(dialog, control)
            target = next((i.index for i in items if i.text == text), None)
            if target is None:
                raise E2EError("no item %r in %s" % (text, [i.text for i in items]))
            if at == target:
                return
            self.press(dialog, "Down" if at is None or at < target else "Up")
            deadline = time.monotonic() + 10
            while self.selected(dialog, control)[1] == at and time.monotonic() < deadline:
                time.sleep(0.05)
        raise E2EError("the selection never reached %r" % text)


class Keyboard(unittest.TestCase):
    def install_with_keys(self, mode):
        with KeyboardOnly(self, mode) as s:
            page = s.next_page("I Agree")
            self.assertEqual(s.focused(page).id, 1, "I Agree has the focus")
            self.assertEqual(s.tab_order(page, 3), [2, AGREEMENT_TEXT, 1])
            s.press(page, "Enter")

            page = s.next_page("Next")
            self.assertEqual(s.focused(page).id, 1, "Next has the focus")
            self.assertEqual(s.tab_order(page, 4), [2, BROWSE, PAGE_BOX, 1])
            s.tab_to(page, BROWSE)
            s.press(page, "Space")
            browser = s.wait_window("#32770", "Setup - directory", owner=page.hwnd)
            self.assertEqual(s.focused(browser).id, 1, "OK has the focus")
            self.assertEqual(s.tab_order(browser, 6), [FOLDER_NAME, DRIVE_BOX, FOLDER_LIST, PATH_LINE, 2, 1])
            s.tab_to(browser, FOLDER_LIST)
            s.choose_in_list(browser, FOLDER_LIST, "Apps")
            s.press(browser, "Enter")
            self.assertEqual(s.wait_text(browser, PATH_LINE, "C:\\Program files\\Apps\\" + NAME),
                             "C:\\Program files\\Apps\\" + NAME, "Enter opens the folder")
            s.press(browser, "Backspace")
            self.assertEqual(s.wait_text(browser, PATH_LINE, PROPOSED_DIR),
                             PROPOSED_DIR, "Backspace goes up")
            s.choose_in_list(browser, FOLDER_LIST, "Apps")
            s.press(browser, "Enter")
            s.wait_text(browser, PATH_LINE, "C:\\Program files\\Apps\\" + NAME)
            s.tab_to(browser, 1)
            s.press(browser, "Enter")
            self.assertTrue(s.wait_gone(browser.hwnd, 10), "Enter on OK closes the browser")
            s.install_dir = "C:\\Program files\\Apps\\" + NAME
            self.assertEqual(s.wait_text(page, PAGE_BOX, s.install_dir), s.install_dir)
            # Enter in the box goes forward: Next is the default button.
            s.tab_to(page, PAGE_BOX)
            s.press(page, "Enter")

            page = s.wait_page(timeout=20, exclude=s.seen)
            s.seen.append(page)
            if s.button_text(page) != "Finnish":
                page = s.next_page("Finnish", timeout=60)
            self.assertEqual(s.focused(page).id, 1, "Finnish has the focus")
            self.assertEqual(s.tab_order(page, 4), [2, BROWSE, PAGE_BOX, 1])
            s.tab_to(page, BROWSE)
            s.press(page, "Space")
            browser = s.wait_window("#32770", "", owner=page.hwnd)
            self.assertEqual(s.focused(browser).id, 1, "OK has the focus")
            self.assertEqual(s.tab_order(browser, 4), [START_MENU_PATH, 2, START_MENU_LIST, 1])
            s.tab_to(browser, START_MENU_LIST)
            # Enter on the new-folder item leads into it, as its double-click does; Backspace comes back.
            s.choose_in_list(browser, START_MENU_LIST, NAME)
            s.press(browser, "Enter")
            inside = s.programs + "\\" + NAME + "\\" + NAME
            self.assertEqual(s.wait_text(browser, START_MENU_PATH, inside), inside)
            s.press(browser, "Backspace")
            self.assertEqual(s.wait_text(browser, START_MENU_PATH, s.programs + "\\" + NAME), s.programs + "\\" + NAME)
            # Up to the Start Menu folder, and no higher: Backspace there changes nothing, so that
            # its "Programs" is still in the list for the next keys.
            start_menu = s.programs.rsplit("\\", 1)[0]
            s.press(browser, "Backspace")
            self.assertEqual(s.wait_text(browser, START_MENU_PATH, start_menu + "\\" + NAME), start_menu + "\\" + NAME)
            s.press(browser, "Backspace")
            s.choose_in_list(browser, START_MENU_LIST, "Programs")
            s.press(browser, "Enter")
            self.assertEqual(s.wait_text(browser, START_MENU_PATH, s.programs + "\\" + NAME), s.programs + "\\" + NAME,
                             "Backspace at the Start Menu folder stays there")
            s.choose_in_list(browser, START_MENU_LIST, "Keys Folder")
            s.press(browser, "Enter")
            folder = s.programs + "\\Keys Folder\\" + NAME
            self.assertEqual(s.wait_text(browser, START_MENU_PATH, folder), folder)
            s.tab_to(browser, 1)
            s.press(browser, "Enter")
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            self.assertEqual(s.wait_text(page, PAGE_BOX, folder), folder)
            s.tab_to(page, PAGE_BOX)
            s.press(page, "Enter")

            box = s.see_the_message_in_front(self, folder)
            s.key(box.hwnd, "Enter")
            self.assertEqual(s.wait_exit(20), 0)
            s.close_shell_window(NAME)
            s.check_installed(self, folder)

    def test_default_mode(self):
        self.install_with_keys(None)

    def test_win95_mode(self):
        self.install_with_keys("win95")

    def test_winxp_mode(self):
        self.install_with_keys("winxp")


if __name__ == "__main__":
    unittest.main()
