# The last page as the user meets it: the whole installation with Enter on every page, the Start
# Menu browser, cancelling, and a machine of the 95 family. Each scenario runs SETUP.EXE in its
# own fresh prefix on its own X screen.
import os
import shutil
import subprocess
import unittest

from harness import IDNO, IDOK, IDYES, ROOT, E2EError, Session

ARTIFACTS = os.environ.get("QUELT_ARTIFACTS", os.path.join(ROOT, "artifacts"))
FULL_SHOTS = os.path.join(ARTIFACTS, "screens-full")

IDC_BROWSE, IDC_SHORTCUT_DIR = 100, 101
IDC_START_MENU_PATH, IDC_START_MENU_LIST = 211, 212
COMMON_PROGRAMS = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"
UNINSTALL_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quelt"
APP_PATH_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quelt"
SHORTCUTS = [("Quelt.lnk", "quelt.exe", "Quelt"), ("Uninstall.lnk", "removeapp.exe", "Uninstall"),
             ("Readme.lnk", "Notes.wri", "Readme")]
SUCCESS = ("Setup", "Quelt software was successfully installed")


def lnkinfo(path):
    """Target and description of a shortcut file as lnkinfo (liblnk-utils) reads them."""
    out = subprocess.run(["lnkinfo", path], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=30).stdout.decode("utf-8", "replace")
    fields = {}
    for line in out.splitlines():
        name, colon, value = line.strip().partition(":")
        if colon and name not in fields:
            fields[name.strip()] = value.strip()
    return fields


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
        """The prefix's own file for a path on C:."""
        assert windows_path[:3].upper() == "C:\\", windows_path
        return os.path.join(self.prefix, "drive_c", *windows_path[3:].split("\\"))

    def shot(self, name):
        if self.shots:
            self.screenshot(os.path.join(self.shots, name))

    def button_text(self, page):
        return {c.id: c.text for c in self.controls(page.hwnd)}.get(IDOK)

    def next_page(self, button_text, timeout=20):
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
        uninstall = self.reg_query(registry_base + "\\Uninstall\\Quelt")
        quoted = '"%s\\removeapp.exe"' % self.install_dir if " " in self.install_dir else \
            self.install_dir + "\\removeapp.exe"
        test.assertEqual(uninstall, {"DisplayName": ("REG_SZ", "Quelt"), "UninstallString": ("REG_SZ", quoted),
                                     "Scdir": ("REG_SZ", shortcut_dir), "Progdir": ("REG_SZ", self.install_dir)})
        test.assertEqual(self.reg_query(registry_base + "\\App Paths\\Quelt"),
                         {"": ("REG_SZ", self.install_dir + "\\QUELT.EXE"), "Path": ("REG_SZ", self.install_dir)})
        # Each line of the list is KEY|||DISPLAY NAME.
        listed = [line.split("|||")[-1] for line in self.wine("uninstaller", "--list").splitlines()]
        test.assertIn("Quelt", listed)

    def finish_and_close(self, test, page, shortcut_dir):
        """Enter on the shortcut page: the shell opens the folder, the success message, exit 0."""
        self.key(page.hwnd, "Enter")
        test.assertTrue(self.wait_gone(page.hwnd, 10))
        self.close_shell_window(shortcut_dir.rsplit("\\", 1)[-1])
        box = self.wait_message_box(timeout=20)
        self.shot("7-success.png")
        test.assertEqual((box.caption, box.text, box.buttons), SUCCESS + ([IDOK],))
        self.answer(box, IDOK)
        test.assertEqual(self.wait_exit(), 0)


class WholeInstallation(unittest.TestCase):
    def test_enter_on_every_page_installs_registers_and_links(self):
        shutil.rmtree(FULL_SHOTS, ignore_errors=True)
        with Installing(self, shots=FULL_SHOTS) as s:
            page = s.to_shortcut_page()
            expected = COMMON_PROGRAMS + "\\Quelt"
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
