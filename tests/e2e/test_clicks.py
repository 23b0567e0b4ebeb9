# Clicks that arrive twice: two BM_CLICKs queued before the setup handles the first (a bouncing
# mouse button, a second click while a folder is being made), on every button of every page and
# browser, and the pairs Next+Cancel, Cancel+Next and Finnish+Cancel. A button acts once; every
# ending shows exactly one closing message.
#
# The answers to the boxes are queued behind the clicks, so by the time a box has gone, the
# second click has been handled: a box or browser that it opened would be up at that moment.
import os
import unittest

from harness import IDCANCEL, IDNO, IDOK, IDYES
from harness import NAME, PROPOSED_DIR, LINK_NAME, SUCCESS_TEXT
from test_shortcut import COMMON_PROGRAMS, UNINSTALL_KEY, Installing

BROWSE = 100
FOLDER_NAME = 105
EXISTS = "Directory allready exsist or disk isn't writeable.\nContinue with installation anyway"
NO_DIRECTORY = "You forget to select a directory"
CANCELLED = ("Setup canceled", "Program will exit")
SUCCESS = ("Setup", SUCCESS_TEXT)
INSTALL_DIR = PROPOSED_DIR


class Clicking(Installing):
    """A run of SETUP.EXE from its medium on D:; prepare(s) runs on the prefix before Wine."""

    def one_box(self, test, caption, text, button):
        """The one box that the clicks opened, answered with button; no second box with that
        caption is left once it has gone."""
        box = self.wait_message_box(caption=caption, timeout=20)
        test.assertEqual(box.text, text)
        self.answer(box, button)
        test.assertIsNone(self.message_box(timeout=0, caption=caption), "a second %r box" % caption)
        return box

    def no_window_owned_by(self, test, owner, what):
        left = [w for w in self.windows(cls="#32770", owner=owner.hwnd) if w.visible]
        test.assertEqual(left, [], what)

    def close_run(self, test, expected, code=0):
        """The one closing message, then the process ends with its exit code: a second closing
        message would hold it."""
        box = self.wait_message_box(caption=expected[0], timeout=20)
        test.assertEqual(box.text, expected[1])
        self.answer(box, IDOK)
        test.assertEqual(self.wait_exit(), code, "the run ends after one closing message")

    def installed_in(self, directory):
        return os.path.isfile(os.path.join(self.unix_path(directory), "quelt.exe"))


def existing_product_folder(s):
    os.makedirs(os.path.join(s.prefix, "drive_c", "Program Files", NAME))


def unmakeable_shortcut_folder(s):
    # A file where the Start Menu folder would go: the folder cannot be made, so a warning
    # comes before the success message.
    folder = s.unix_path(COMMON_PROGRAMS)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, NAME), "w") as f:
        f.write("not a folder\n")


class AgreementAndDestination(unittest.TestCase):
    def test_each_button_of_the_agreement_and_destination_pages_acts_once(self):
        with Clicking(self) as s:
            agreement = s.next_page("I Agree")
            s.clicks(agreement.hwnd, IDCANCEL, IDCANCEL)
            s.one_box(self, "Question", "Are you sure you want to cancel the setup?", IDNO)
            s.clicks(agreement.hwnd, IDOK, IDOK)
            page = s.next_page("Next")
            self.assertTrue(s.wait_gone(agreement.hwnd, 5))

            s.clicks(page.hwnd, IDCANCEL, IDCANCEL)
            s.one_box(self, "Question", "Are you sure you want to cancel the setup?", IDNO)

            # Two clicks on "Browse" open one browser; in it, two clicks on "OK" with no folder
            # name warn once.
            s.clicks(page.hwnd, BROWSE, BROWSE)
            browser = s.wait_window("#32770", "Setup - directory", owner=page.hwnd)
            s.set_text(browser.hwnd, FOLDER_NAME, "")
            s.clicks(browser.hwnd, IDOK, IDOK)
            s.one_box(self, "Warning", NO_DIRECTORY, IDOK)
            self.assertEqual(len(s.windows(cls="#32770", title="Setup - directory")), 1, "one browser")
            s.set_text(browser.hwnd, FOLDER_NAME, NAME)
            s.clicks(browser.hwnd, IDCANCEL, IDCANCEL)
            self.assertTrue(s.wait_gone(browser.hwnd, 5))
            s.no_window_owned_by(self, page, "nothing is left over the page")
            s.clicks(page.hwnd, BROWSE)
            browser = s.wait_window("#32770", "Setup - directory", owner=page.hwnd)
            s.clicks(browser.hwnd, IDOK, IDOK)
            self.assertTrue(s.wait_gone(browser.hwnd, 5))
            s.no_window_owned_by(self, page, "nothing is left over the page")
            self.assertEqual(s.text(page.hwnd, 101), INSTALL_DIR)

            # Cancel then Next: the question, and no installation behind it.
            s.clicks(page.hwnd, IDCANCEL, IDOK)
            s.one_box(self, "Question", "Are you sure you want to cancel the setup?", IDYES)
            s.close_run(self, CANCELLED, 2)
            self.assertFalse(os.path.exists(s.unix_path(INSTALL_DIR)))

    def test_next_then_cancel_goes_on_to_the_copy_and_its_cancel_asks_once(self):
        with Clicking(self) as s:
            s.key(s.next_page("I Agree").hwnd, "Enter")
            page = s.next_page("Next")
            s.clicks(page.hwnd, IDOK, IDCANCEL)
            copy_page = s.wait_page(exclude=s.seen)
            s.seen.append(copy_page)
            self.assertIsNone(s.message_box(timeout=0, caption="Question"))
            s.clicks(copy_page.hwnd, IDCANCEL, IDCANCEL)
            s.one_box(self, "Question",
                      "Are you sure you want to cancel the setup?\nAll installed files will be removed.", IDYES)
            s.close_run(self, CANCELLED, 5)
            self.assertFalse(s.installed_in(INSTALL_DIR))


class ExistingFolder(unittest.TestCase):
    def test_two_clicks_on_next_install_into_the_folder_once_and_finish_once(self):
        with Clicking(self, prepare=existing_product_folder) as s:
            s.key(s.next_page("I Agree").hwnd, "Enter")
            page = s.next_page("Next")
            s.install_dir = INSTALL_DIR
            s.clicks(page.hwnd, IDOK, IDOK)
            s.one_box(self, "Error", EXISTS, IDYES)
            shortcut = s.wait_page(timeout=30, exclude=s.seen)
            if s.button_text(shortcut) != "Finnish":  # the copy page, up while the rows are placed
                s.seen.append(shortcut)
                shortcut = s.next_page("Finnish", timeout=60)
            self.assertTrue(s.installed_in(INSTALL_DIR))
            self.assertFalse(os.path.exists(s.unix_path(INSTALL_DIR + "\\" + NAME)), "the name was added once")

            s.clicks(shortcut.hwnd, IDOK, IDOK)
            self.assertTrue(s.wait_gone(shortcut.hwnd, 10))
            s.close_shell_window(NAME)
            s.close_run(self, SUCCESS)
            s.check_installed(self, COMMON_PROGRAMS + "\\" + NAME)

    def test_next_then_cancel_asks_only_whether_to_use_the_folder(self):
        with Clicking(self, prepare=existing_product_folder) as s:
            s.key(s.next_page("I Agree").hwnd, "Enter")
            page = s.next_page("Next")
            s.clicks(page.hwnd, IDOK, IDCANCEL)
            s.one_box(self, "Error", EXISTS, IDNO)
            self.assertIsNone(s.message_box(timeout=0, caption="Question"))
            s.close_run(self, CANCELLED, 2)
            self.assertFalse(s.installed_in(INSTALL_DIR))


class ShortcutPage(unittest.TestCase):
    def test_each_button_of_the_shortcut_page_and_its_browser_acts_once(self):
        with Clicking(self, prepare=unmakeable_shortcut_folder) as s:
            page = s.to_shortcut_page()
            for button in (IDOK, IDCANCEL):
                s.clicks(page.hwnd, BROWSE, BROWSE)
                browser = s.wait_window("#32770", "", owner=page.hwnd)
                s.clicks(browser.hwnd, button, button)
                self.assertTrue(s.wait_gone(browser.hwnd, 5))
                s.no_window_owned_by(self, page, "one browser, closed")
            s.clicks(page.hwnd, IDCANCEL, IDCANCEL)
            s.one_box(self, "Confirmation", "Cancel creating the shortcuts?\nAll installed files will be removed.", IDNO)

            # Finnish then Cancel, with a warning up in between: one finish, no question.
            s.clicks(page.hwnd, IDOK, IDCANCEL)
            folder = COMMON_PROGRAMS + "\\" + NAME
            s.one_box(self, "Setup warning", "The program files are installed, but Setup could not create:"
                                             "\n- the shortcut folder " + folder +
                      "\n- the shortcuts " + LINK_NAME + ", Uninstall.lnk, Readme.lnk", IDOK)
            self.assertIsNone(s.message_box(timeout=0, caption="Confirmation"))
            s.close_run(self, SUCCESS, 6)
            self.assertEqual(s.reg_query(UNINSTALL_KEY, "Scdir"), {"Scdir": ("REG_SZ", folder)})

    def test_two_clicks_on_finnish_with_a_warning_finish_once(self):
        with Clicking(self, prepare=unmakeable_shortcut_folder) as s:
            page = s.to_shortcut_page()
            s.clicks(page.hwnd, IDOK, IDOK)
            warning = s.wait_message_box(caption="Setup warning", timeout=20)
            s.answer(warning, IDOK)
            self.assertIsNone(s.message_box(timeout=0, caption="Setup warning"), "one warning")
            s.close_run(self, SUCCESS, 6)
            self.assertEqual(s.reg_query(UNINSTALL_KEY, "Scdir"), {"Scdir": ("REG_SZ", COMMON_PROGRAMS + "\\" + NAME)})
