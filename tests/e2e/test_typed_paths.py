# What the user types into the pages' boxes is what the setup does: a typed destination installs
# there, with its missing parents; a typed path the rules refuse gets the rule's warning and the
# page stays; a typed Start Menu folder gets the links; installing beside an earlier installation
# asks first. Each scenario runs SETUP.EXE in its own fresh prefix.
import os
import unittest

from harness import IDNO, IDOK, IDYES
from test_paths import INVALID_NAME, PATH_TOO_LONG
from test_destination import Destination, wait_until
from test_shortcut import COMMON_PROGRAMS, IDC_SHORTCUT_DIR, UNINSTALL_KEY, Installing
from test_versions import FAMILY_95, FAMILY_NT, expected_programs

DIRECTORY = 101
NOT_ABSOLUTE = ("Type the whole path of the folder: a drive followed by its folders, such as "
                "C:\\Program files\\Quelt.")


def no_such_drive(letter):
    return "There is no drive %s: on this computer. Choose one of the drives that \"Browse\" lists." % letter


def elsewhere_question(earlier):
    return ("Quelt is already installed in %s.\nIf you install it in another directory, the installation in %s "
            "stays where it is, but it is no longer listed in the installed programs.\nInstall in the other "
            "directory anyway?" % (earlier, earlier))


class TypedInstallation(Installing):
    """An installation whose destination is typed into the page's box, then Enter."""

    def type_destination(self, typed):
        page = self.next_page("I Agree")
        self.key(page.hwnd, "Enter")
        page = self.next_page("Next")
        self.set_text(page.hwnd, DIRECTORY, typed)
        self.key(page.hwnd, "Enter")
        return page

    def to_finnish(self):
        page = self.wait_page(timeout=20, exclude=self.seen)
        self.seen.append(page)
        if self.button_text(page) != "Finnish":  # the copy page, up while the rows are placed
            page = self.next_page("Finnish", timeout=60)
        return page


class TypedDestination(unittest.TestCase):
    def test_a_typed_new_directory_installs_there_with_its_parent(self, mode=None):
        with TypedInstallation(self, version=mode) as s:
            s.install_dir = "C:\\Typed\\Quelt"
            s.type_destination(s.install_dir)
            page = s.to_finnish()
            folder = (expected_programs(s, mode) if mode else COMMON_PROGRAMS) + "\\Quelt"
            s.finish_and_close(self, page, folder)
            s.check_installed(self, folder)
            for name in ("quelt.exe", "notes.wri", os.path.join("pages", "text01.tx_")):
                self.assertTrue(os.path.isfile(os.path.join(s.unix_path(s.install_dir), name)), name)
            self.assertFalse(os.path.exists(s.unix_path("C:\\Program files\\Quelt")), "nothing goes elsewhere")

    def test_typed_paths_the_rules_refuse_are_warned_about_and_the_page_stays(self):
        too_long = "C:" + "\\long folder name" * 15 + "\\Quelt"
        cases = [("..", NOT_ABSOLUTE), ("Typed\\Quelt", NOT_ABSOLUTE), ("C:\\", NOT_ABSOLUTE),
                 ("Q:\\Quelt", no_such_drive("Q")), ("C:\\Typed\\a|b", INVALID_NAME), (too_long, PATH_TOO_LONG)]
        with Destination(self) as s:
            before = sorted(os.listdir(s.drive_c))
            for typed, warning in cases:
                s.set_text(s.page.hwnd, DIRECTORY, typed)
                s.key(s.page.hwnd, "Enter")
                box = s.wait_message_box(caption="Warning")
                self.assertEqual((box.text, box.owner), (warning, s.page.hwnd), typed)
                s.answer(box, IDOK)
                self.assertEqual(wait_until(lambda: s.focus(s.page.hwnd).id, DIRECTORY), DIRECTORY,
                                 "the focus goes back to the box")
                self.assertEqual(s.edit(), typed, "the box keeps what was typed")
            self.assertIsNone(s.wait_exit(0), "the page stays")
            self.assertEqual(sorted(os.listdir(s.drive_c)), before, "nothing is made on drive C")
            # The page's own proposal still counts once the box shows it again.
            s.set_text(s.page.hwnd, DIRECTORY, "C:\\Program files\\Quelt")
            s.key(s.page.hwnd, "Enter")
            s.after_next_goes_to_copy(self)
            self.assertTrue(os.path.isdir(os.path.join(s.program_files, "Quelt")))


class TypedShortcutFolder(unittest.TestCase):
    def test_a_typed_start_menu_folder_gets_the_links(self):
        with TypedInstallation(self) as s:
            s.install_dir = "C:\\Program files\\Quelt"
            s.type_destination(s.install_dir)
            page = s.to_finnish()
            folder = "C:\\Quelt links"
            s.set_text(page.hwnd, IDC_SHORTCUT_DIR, folder)
            s.finish_and_close(self, page, folder)
            s.check_installed(self, folder)
            self.assertFalse(os.path.exists(s.unix_path(COMMON_PROGRAMS + "\\Quelt")), "no links elsewhere")


class BesideAnEarlierInstallation(unittest.TestCase):
    def test_another_directory_asks_once_per_next_and_no_keeps_the_page(self):
        earlier = "C:\\Earlier\\Quelt"

        def earlier_installation(s):
            os.makedirs(os.path.join(s.drive_c, "Earlier", "Quelt"))

        def its_entry(s):
            s.wine("reg", "add", UNINSTALL_KEY, "/v", "Progdir", "/d", earlier, "/f")

        with Destination(self, earlier_installation, its_entry) as s:
            self.assertEqual(s.edit(), earlier, "the earlier directory is proposed")
            s.set_text(s.page.hwnd, DIRECTORY, "C:\\Other\\Quelt")
            s.key(s.page.hwnd, "Enter")
            box = s.wait_message_box(caption="Question")
            self.assertEqual((box.text, sorted(box.buttons), box.owner),
                             (elsewhere_question(earlier), [IDYES, IDNO], s.page.hwnd))
            s.answer(box, IDNO)
            self.assertIsNone(s.message_box(timeout=1), "one question")
            self.assertIsNone(s.wait_exit(0), "No keeps the page")
            self.assertFalse(os.path.exists(os.path.join(s.drive_c, "Other")), "nothing is made after No")
            s.key(s.page.hwnd, "Enter")
            s.answer_message_box(IDYES, caption="Question")
            s.after_next_goes_to_copy(self)
            self.assertTrue(os.path.isdir(os.path.join(s.drive_c, "Other", "Quelt")))
            self.assertTrue(os.path.isdir(os.path.join(s.drive_c, "Earlier", "Quelt")), "the earlier one stays")



# A typed destination in each Windows version Wine can report.
for _mode in FAMILY_95 + FAMILY_NT:
    def _scenario(self, mode=_mode):
        self.test_a_typed_new_directory_installs_there_with_its_parent(mode)
    _scenario.__name__ = "test_a_typed_new_directory_installs_there_in_%s" % _mode
    setattr(TypedDestination, _scenario.__name__, _scenario)

if __name__ == "__main__":
    unittest.main()
