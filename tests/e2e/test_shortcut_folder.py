# The Start Menu folder that receives the shortcuts, as the user meets it: its name is always the
# product's, whatever folder name the destination browser was given; a folder that exists already
# is used without a word; and a machine without an App Paths key gets the uninstall entry and one
# warning that names the missing part. Each scenario runs SETUP.EXE in its own fresh prefix.
import os
import unittest

from harness import IDOK
from harness import NAME
from test_destination import wait_until
from test_shortcut import COMMON_PROGRAMS, IDC_BROWSE, IDC_SHORTCUT_DIR, SHORTCUTS, SUCCESS, UNINSTALL_KEY, \
    Installing, lnkinfo

FOLDER_NAME, PATH_LINE = 105, 102
APP_PATHS = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths"


class FolderName(unittest.TestCase):
    def test_another_folder_name_in_the_destination_browser_still_makes_programs_quelt(self):
        with Installing(self) as s:
            page = s.next_page("I Agree")
            s.key(page.hwnd, "Enter")
            page = s.next_page("Next")
            s.click(page.hwnd, IDC_BROWSE)
            browser = s.wait_window("#32770", "Setup - directory", owner=page.hwnd)
            s.set_text(browser.hwnd, FOLDER_NAME, "Other Name")
            s.click(browser.hwnd, IDOK)
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            s.install_dir = "C:\\Program files\\Other Name"
            self.assertEqual(wait_until(lambda: s.text(page.hwnd, 101), s.install_dir), s.install_dir)
            s.key(page.hwnd, "Enter")
            page = s.wait_page(timeout=20, exclude=s.seen)
            s.seen.append(page)
            if s.button_text(page) != "Finnish":
                page = s.next_page("Finnish", timeout=60)
            expected = COMMON_PROGRAMS + "\\" + NAME
            self.assertEqual(s.text(page.hwnd, IDC_SHORTCUT_DIR), expected)
            s.finish_and_close(self, page, expected)
            s.check_installed(self, expected)
            self.assertFalse(os.path.exists(s.unix_path(COMMON_PROGRAMS + "\\Other Name")))


class ExistingFolder(unittest.TestCase):
    def test_a_shortcut_folder_that_exists_is_used_without_a_warning(self):
        def folder_of_an_earlier_installation(s):
            os.makedirs(s.unix_path(COMMON_PROGRAMS + "\\" + NAME))

        with Installing(self, prepare=folder_of_an_earlier_installation) as s:
            page = s.to_shortcut_page()
            # The first message after Finnish is the success: no warning comes before it.
            s.finish_and_close(self, page, COMMON_PROGRAMS + "\\" + NAME)
            s.check_installed(self, COMMON_PROGRAMS + "\\" + NAME)


class MissingAppPathsKey(unittest.TestCase):
    def test_the_uninstall_entry_is_written_and_the_warning_names_the_application_path(self):
        def machine_without_app_paths(s):
            s.wine("reg", "delete", APP_PATHS, "/f")

        with Installing(self, prepare=machine_without_app_paths) as s:
            page = s.to_shortcut_page()
            s.key(page.hwnd, "Enter")
            warning = s.wait_message_box(timeout=20, caption="Setup warning")
            self.assertEqual(warning.text, "The program files are installed, but Setup could not create:"
                                           "\n- the application path entry in the registry")
            s.answer(warning, IDOK)
            s.close_shell_window(NAME)
            box = s.wait_message_box(timeout=20)
            self.assertEqual((box.caption, box.text), SUCCESS)
            s.answer(box, IDOK)
            self.assertEqual(s.wait_exit(), 6, "installed, but a part failed")
            folder = COMMON_PROGRAMS + "\\" + NAME
            uninstall = s.reg_query(UNINSTALL_KEY)
            for name, value in (("DisplayName", NAME), ("UninstallString", '"%s\\removeapp.exe"' % s.install_dir),
                                ("Scdir", folder), ("Progdir", s.install_dir)):
                self.assertEqual(uninstall.get(name), ("REG_SZ", value), name)
            self.assertEqual(s.reg_query(APP_PATHS + "\\" + NAME), {})
            listed = [line.split("|||")[-1] for line in s.wine("uninstaller", "--list").splitlines()]
            self.assertIn(NAME, listed)
            links = os.listdir(s.unix_path(folder))
            self.assertEqual(sorted(links), sorted(link for link, _, _ in SHORTCUTS))
            for link, target, _ in SHORTCUTS:
                self.assertEqual(lnkinfo(os.path.join(s.unix_path(folder), link)).get("Local path"),
                                 s.install_dir + "\\" + target)
