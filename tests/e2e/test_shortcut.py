# The last page as the user meets it: the whole installation with Enter on every page, the Start
# Menu browser and cancelling; each Windows version in turn is in test_versions.py. Each scenario
# runs SETUP.EXE in its own fresh prefix on its own X screen.
import os
import shutil
import subprocess
import time
import unittest

from harness import IDCANCEL, IDNO, IDOK, IDYES, ROOT, E2EError, Session
from harness import NAME, UNINSTALL_KEY, APP_PATH_KEY, LINK_NAME, SUCCESS_TEXT
from test_destination import wait_until

ARTIFACTS = os.environ.get("QUELT_ARTIFACTS", os.path.join(ROOT, "artifacts"))
FULL_SHOTS = os.path.join(ARTIFACTS, "screens-full")

IDC_BROWSE, IDC_SHORTCUT_DIR = 100, 101
IDC_START_MENU_PATH, IDC_START_MENU_LIST = 211, 212
COMMON_PROGRAMS = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"
SHORTCUTS = [(LINK_NAME, "quelt.exe", NAME), ("Uninstall.lnk", "removeapp.exe", "Uninstall"),
             ("Readme.lnk", "Notes.wri", "Readme")]
SUCCESS = ("Setup", SUCCESS_TEXT)


def lnkinfo(path, codepage="windows-1252"):
    """Target and description of a shortcut file as lnkinfo (liblnk-utils) reads them; codepage
    is the one its narrow strings were written in."""
    out = subprocess.run(["lnkinfo", "-c", codepage, path], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=30).stdout.decode("utf-8", "replace")
    fields = {}
    for line in out.splitlines():
        name, colon, value = line.strip().partition(":")
        if colon and name not in fields:
            fields[name.strip()] = value.strip()
    return fields


def double_click_item(s, dialog, list_id, path_id, index):
    """Double-clicks item index of a browser's list (the message is posted) and waits until the
    list is filled again: the path line changes. Returns the new path line."""
    before = s.text(dialog, path_id)
    s.list_double_click(dialog, list_id, index)
    deadline = time.monotonic() + 10
    while s.text(dialog, path_id) == before and time.monotonic() < deadline:
        time.sleep(0.05)
    return s.text(dialog, path_id)


class Installing(Session):
    """A session with SETUP.EXE started from its own copy of the medium on D:, D:\\ as its argument."""

    def __init__(self, test, shots=None, version=None, prepare=None):
        super().__init__(test.id())
        self.shots, self.version, self.prepare = shots, version, prepare
        self.seen = []

    def open(self):
        super().open()
        if self.version:
            self.set_windows_version(self.version)
        if self.prepare:
            self.prepare(self)
        self.start_setup(self.medium())

    def unix_path(self, windows_path):
        """The prefix's own file for a path on C:, its parts matched without regard to case as the
        system matches them (a part that does not exist is taken as written)."""
        assert windows_path[:3].upper() == "C:\\", windows_path
        path = os.path.join(self.prefix, "drive_c")
        for part in windows_path[3:].split("\\"):
            names = os.listdir(path) if os.path.isdir(path) else []
            path = os.path.join(path, next((n for n in names if n.lower() == part.lower()), part))
        return path

    def shot(self, name):
        if self.shots:
            self.screenshot(os.path.join(self.shots, name))

    def button_text(self, page):
        return {c.id: c.text for c in self.controls(page.hwnd)}.get(IDOK)

    def next_page(self, button_text, timeout=60):
        """The next page, known by the text of its button 1."""
        page = self.wait_page(timeout=timeout, exclude=self.seen)
        self.seen.append(page)
        text = self.button_text(page)
        if text != button_text:
            raise E2EError("expected the page with %r, found one with %r" % (button_text, text))
        return page

    def to_shortcut_page(self):
        """Enter on the agreement page and on the destination page, then the copy runs by itself."""
        page = self.next_page("I Agree")
        self.shot("1-agreement.png")
        self.key(page.hwnd, "Enter")
        page = self.next_page("Next")
        self.install_dir = self.text(page.hwnd, 101)
        self.shot("2-destination.png")
        if self.shots:
            # The destination page's folder browser, looked at and left with Escape.
            self.click(page.hwnd, IDC_BROWSE)
            browser = self.wait_window("#32770", "Setup - directory", owner=page.hwnd)
            self.shot("2b-folder-browser.png")
            self.key(browser.hwnd, "Escape")
            if not self.wait_gone(browser.hwnd, 10) or self.text(page.hwnd, 101) != self.install_dir:
                raise E2EError("the folder browser did not close unchanged")
        self.key(page.hwnd, "Enter")
        page = self.wait_page(timeout=20, exclude=self.seen)
        self.seen.append(page)
        if self.button_text(page) != "Finnish":  # the copy page, up while the rows are placed
            self.shot("3-copy.png")
            page = self.next_page("Finnish", timeout=60)
        return page

    def open_browser(self, page):
        self.click(page.hwnd, IDC_BROWSE)
        return self.wait_window("#32770", "", owner=page.hwnd)

    def shell_window(self, title_part, timeout=20):
        """The window that the shell opened on the shortcut folder (another process)."""
        rc, rows = self.driver.call("wait", "--any", "--title", title_part, "--timeout", timeout, wait=timeout + 20)
        windows = [r for r in rows if r[0] == "window"]
        return (int(windows[0][1], 16), int(windows[0][6])) if rc == 0 and windows else None

    def close_shell_window(self, title_part):
        found = self.shell_window(title_part)
        if found is None:
            raise E2EError("the shortcut folder was not opened in the shell")
        hwnd, pid = found
        self.close_window(hwnd)
        if not self.wait_gone(hwnd, 10):
            raise E2EError("the shell window on the shortcut folder stayed open")
        return pid

    def check_installed(self, test, shortcut_dir, registry_base="HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"):
        folder = self.unix_path(shortcut_dir)
        test.assertEqual(sorted(os.listdir(folder)), sorted(link for link, _, _ in SHORTCUTS))
        for link, target, description in SHORTCUTS:
            info = lnkinfo(os.path.join(folder, link))
            test.assertEqual(info.get("Local path"), self.install_dir + "\\" + target, link)
            test.assertEqual(info.get("Description"), description, link)
        uninstall = self.reg_query(registry_base + "\\Uninstall\\" + NAME)
        quoted = '"%s\\removeapp.exe"' % self.install_dir if " " in self.install_dir else \
            self.install_dir + "\\removeapp.exe"
        # The four values of the registration; the entry's details for Add/Remove Programs follow them.
        four = {name: uninstall.get(name) for name in ("DisplayName", "UninstallString", "Scdir", "Progdir")}
        test.assertEqual(four, {"DisplayName": ("REG_SZ", NAME), "UninstallString": ("REG_SZ", quoted),
                                     "Scdir": ("REG_SZ", shortcut_dir), "Progdir": ("REG_SZ", self.install_dir)})
        test.assertEqual(self.reg_query(registry_base + "\\App Paths\\" + NAME),
                         {"": ("REG_SZ", self.install_dir + "\\QUELT.EXE"), "Path": ("REG_SZ", self.install_dir)})
        # Each line of the list is KEY|||DISPLAY NAME.
        listed = [line.split("|||")[-1] for line in self.wine("uninstaller", "--list").splitlines()]
        test.assertIn(NAME, listed)

    def finish_and_close(self, test, page, shortcut_dir):
        """Enter on the shortcut page: the shell opens the folder, the success message, exit 0."""
        self.key(page.hwnd, "Enter")
        test.assertTrue(self.wait_gone(page.hwnd, 10))
        if self.shell_window(shortcut_dir.rsplit("\\", 1)[-1]):
            self.shot("7-shell-folder.png")
        self.close_shell_window(shortcut_dir.rsplit("\\", 1)[-1])
        box = self.wait_message_box(timeout=20)
        self.shot("8-success.png")
        test.assertEqual((box.caption, box.text, box.buttons), SUCCESS + ([IDOK],))
        self.answer(box, IDOK)
        test.assertEqual(self.wait_exit(), 0)


    def see_the_message_in_front(self, test, shortcut_dir):
        """After "Finnish": the success message and the shell's folder window both come up, in either
        order, and the message ends in front with the keyboard focus on its button. Returns the box.

        The folder window may take the foreground before the message comes up or after it (a loaded
        machine opens it late): the message takes it back each time. The test makes the late order
        itself, whatever order the machine gave: once both are up, it gives the folder window the
        foreground as an opening window does, and waits for the message to hold it again."""
        box = self.wait_message_box(timeout=30)
        test.assertEqual((box.caption, box.text), SUCCESS)
        folder = self.shell_window(shortcut_dir.rsplit("\\", 1)[-1], timeout=60)
        test.assertIsNotNone(folder, "the folder window is open")
        in_front = lambda: self.focus(box.hwnd).foreground
        test.assertEqual(wait_until(in_front, box.hwnd, timeout=30), box.hwnd,
                         "the message is in front of the folder window")
        self.activate(folder[0])
        test.assertEqual(wait_until(in_front, box.hwnd, timeout=30), box.hwnd,
                         "the message takes the foreground back from a folder window that comes after it")
        keys = lambda: (lambda focus: (focus.active, focus.id))(self.focus(box.hwnd))
        test.assertEqual(wait_until(keys, (box.hwnd, IDOK), timeout=30), (box.hwnd, IDOK),
                         "its OK button has the keyboard")
        return box


class WholeInstallation(unittest.TestCase):
    def test_enter_on_every_page_installs_registers_and_links(self):
        shutil.rmtree(FULL_SHOTS, ignore_errors=True)
        with Installing(self, shots=FULL_SHOTS) as s:
            page = s.to_shortcut_page()
            expected = COMMON_PROGRAMS + "\\" + NAME
            self.assertEqual(s.text(page.hwnd, IDC_SHORTCUT_DIR), expected)
            s.shot("4-shortcut.png")
            browser = s.open_browser(page)
            self.assertEqual(s.text(browser.hwnd, IDC_START_MENU_PATH), expected)
            s.shot("5-start-menu-browser.png")
            s.key(browser.hwnd, "Enter")
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            self.assertEqual(s.text(page.hwnd, IDC_SHORTCUT_DIR), expected)
            s.shot("6-shortcut-after-browser.png")
            s.finish_and_close(self, page, expected)
            s.check_installed(self, expected)


    def test_the_success_message_comes_up_in_front_of_the_folder_window(self):
        with Installing(self) as s:
            page = s.to_shortcut_page()
            s.key(page.hwnd, "Enter")
            box = s.see_the_message_in_front(self, COMMON_PROGRAMS + "\\" + NAME)
            # Enter closes it: the keys reach the message, not the folder window.
            s.key(box.hwnd, "Enter")
            self.assertEqual(s.wait_exit(20), 0)
            s.close_shell_window(NAME)


class StartMenuBrowser(unittest.TestCase):
    def item(self, s, browser, text):
        for item in s.list_items(browser.hwnd, IDC_START_MENU_LIST):
            if item.text == text:
                return item
        raise E2EError("no item %r in the Start Menu list" % text)

    def texts(self, s, browser):
        return sorted(item.text for item in s.list_items(browser.hwnd, IDC_START_MENU_LIST))

    def double_click(self, s, browser, item):
        double_click_item(s, browser.hwnd, IDC_START_MENU_LIST, IDC_START_MENU_PATH, item.index)

    def test_into_a_sub_folder_and_ok_puts_the_shortcuts_there(self):
        with Installing(self) as s:
            page = s.to_shortcut_page()
            browser = s.open_browser(page)
            self.double_click(s, browser, self.item(s, browser, "Administrative Tools"))
            folder = COMMON_PROGRAMS + "\\Administrative Tools"
            self.assertEqual(s.text(browser.hwnd, IDC_START_MENU_PATH), folder + "\\" + NAME)
            self.assertEqual(self.texts(s, browser), ["........", NAME], "an empty folder: up and the new folder")
            s.click(browser.hwnd, IDOK)
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            self.assertEqual(s.text(page.hwnd, IDC_SHORTCUT_DIR), folder + "\\" + NAME)
            s.finish_and_close(self, page, folder + "\\" + NAME)
            s.check_installed(self, folder + "\\" + NAME)
            self.assertFalse(os.path.exists(s.unix_path(COMMON_PROGRAMS + "\\" + NAME)))

    def test_cancel_keeps_the_navigation_and_the_next_browser_starts_there(self):
        with Installing(self) as s:
            page = s.to_shortcut_page()
            browser = s.open_browser(page)
            # (Not StartUp: no shortcut folder may lie in it, test_typed_paths.py.)
            self.double_click(s, browser, self.item(s, browser, "Administrative Tools"))
            s.key(browser.hwnd, "Escape")
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            folder = COMMON_PROGRAMS + "\\Administrative Tools\\" + NAME
            self.assertEqual(s.text(page.hwnd, IDC_SHORTCUT_DIR), folder)
            browser = s.open_browser(page)
            self.assertEqual(s.text(browser.hwnd, IDC_START_MENU_PATH), folder)
            s.click(browser.hwnd, IDCANCEL)
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            s.finish_and_close(self, page, folder)
            s.check_installed(self, folder)

    def test_the_browser_climbs_to_the_start_menu_folder_and_no_higher(self):
        start_menu = COMMON_PROGRAMS.rsplit("\\", 1)[0]
        with Installing(self) as s:
            page = s.to_shortcut_page()
            browser = s.open_browser(page)
            # The new-folder item (green folder, the product name) leads into a folder that does not exist yet.
            new_folder = self.item(s, browser, NAME)
            self.assertNotEqual(new_folder.image, self.item(s, browser, "StartUp").image)
            self.double_click(s, browser, new_folder)
            self.assertEqual(s.text(browser.hwnd, IDC_START_MENU_PATH), COMMON_PROGRAMS + "\\" + NAME + "\\" + NAME)
            self.assertEqual(self.texts(s, browser), ["........", NAME])
            for expected in (COMMON_PROGRAMS, start_menu):
                self.double_click(s, browser, self.item(s, browser, "........"))
                self.assertEqual(s.text(browser.hwnd, IDC_START_MENU_PATH), expected + "\\" + NAME)
            # At the Start Menu folder there is no parent item left to climb with.
            self.assertNotIn("........", self.texts(s, browser))
            self.assertIn("Programs", self.texts(s, browser))
            s.click(browser.hwnd, IDOK)
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            self.assertEqual(s.text(page.hwnd, IDC_SHORTCUT_DIR), start_menu + "\\" + NAME)

    def test_a_folder_that_cannot_be_made_is_named_in_a_warning_before_the_success(self):
        with Installing(self) as s:
            page = s.to_shortcut_page()
            browser = s.open_browser(page)
            self.double_click(s, browser, self.item(s, browser, NAME))
            s.click(browser.hwnd, IDOK)
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            folder = COMMON_PROGRAMS + "\\" + NAME + "\\" + NAME
            self.assertEqual(s.text(page.hwnd, IDC_SHORTCUT_DIR), folder)
            s.key(page.hwnd, "Enter")
            warning = s.wait_message_box(timeout=20, caption="Setup warning")
            self.assertEqual(warning.text, "The program files are installed, but Setup could not create:"
                                           "\n- the shortcut folder " + folder +
                                           "\n- the shortcuts " + LINK_NAME + ", Uninstall.lnk, Readme.lnk")
            self.assertIsNone(s.shell_window(NAME, timeout=1), "a missing folder is not opened")
            s.answer(warning, IDOK)
            box = s.wait_message_box(timeout=20)
            self.assertEqual((box.caption, box.text), SUCCESS)
            s.answer(box, IDOK)
            self.assertEqual(s.wait_exit(), 6, "installed, but a part failed")
            self.assertFalse(os.path.exists(s.unix_path(folder)))
            # The registry entries were written, naming the folder that was asked for.
            self.assertEqual(s.reg_query(UNINSTALL_KEY, "Scdir"), {"Scdir": ("REG_SZ", folder)})


def shows_its_end(s, dialog, control):
    """Whether the edit is scrolled so that the last character of its text is inside the box and
    the first has gone out at the left: the end of a long path shows."""
    EM_POSFROMCHAR = 0x00D6
    length = len(s.text(dialog, control))
    edit = s.control(dialog, control).hwnd
    _, client = s.rect(edit)

    def x_of(index):
        x = s.send(edit, EM_POSFROMCHAR, index) & 0xFFFF
        return x - 0x10000 if x >= 0x8000 else x

    return x_of(0) < 0 and 0 <= x_of(length - 1) < client.right - client.left


class LongFolderPaths(unittest.TestCase):
    def test_the_box_and_the_path_line_show_the_end_of_the_start_menu_folder(self):
        with Installing(self) as s:
            page = s.to_shortcut_page()
            self.assertTrue(shows_its_end(s, page.hwnd, IDC_SHORTCUT_DIR), s.text(page.hwnd, IDC_SHORTCUT_DIR))
            browser = s.open_browser(page)
            self.assertTrue(shows_its_end(s, browser.hwnd, IDC_START_MENU_PATH))
            s.key(browser.hwnd, "Escape")
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            self.assertTrue(shows_its_end(s, page.hwnd, IDC_SHORTCUT_DIR), "also after the browser")


class CancellingTheShortcutPage(unittest.TestCase):
    def test_no_keeps_the_page_and_yes_takes_the_whole_run_back(self):
        with Installing(self) as s:
            page = s.to_shortcut_page()
            s.click(page.hwnd, IDCANCEL)
            box = s.wait_message_box(caption="Confirmation")
            self.assertEqual((box.text, sorted(box.buttons), box.owner),
                             ("Cancel creating the shortcuts?\nAll installed files will be removed.", [IDYES, IDNO],
                              page.hwnd))
            s.answer(box, IDNO)
            self.assertIsNone(s.message_box(timeout=1), "no step is pending after No")
            self.assertEqual(s.button_text(s.wait_page(exclude=s.seen[:-1])), "Finnish")
            s.key(page.hwnd, "Escape")
            s.answer_message_box(IDYES, caption="Confirmation")
            self.assertTrue(s.wait_gone(page.hwnd, 10))
            closing = s.wait_message_box(timeout=20)
            self.assertEqual((closing.caption, closing.text), ("Setup canceled", "Program will exit"))
            s.answer(closing, IDOK)
            self.assertEqual(s.wait_exit(), 5)
            self.assertEqual(s.reg_query(UNINSTALL_KEY), {})
            self.assertEqual(s.reg_query(APP_PATH_KEY), {})
            self.assertFalse(os.path.exists(s.unix_path(COMMON_PROGRAMS + "\\" + NAME)))
            # The files the copy placed go with the run, as a cancel on the copy page takes them.
            for name in ("quelt.exe", "removeapp.exe", "notes.wri", "pages", "audio"):
                self.assertFalse(os.path.exists(os.path.join(s.unix_path(s.install_dir), name)), name)
            self.assertIsNone(s.shell_window(NAME, timeout=1))
