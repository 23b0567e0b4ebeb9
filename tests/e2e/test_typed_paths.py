# What the user types into the pages' boxes is what the setup does: a typed destination installs
# there, with its missing parents; a typed path the rules refuse gets the rule's warning and the
# page stays; a typed Start Menu folder gets the links; installing beside an earlier installation
# asks first. Each scenario runs SETUP.EXE in its own fresh prefix.
import os
import shutil
import struct
import unittest

from harness import IDCANCEL, IDNO, IDOK, IDYES
from harness import NAME, PROPOSED_DIR, SUCCESS_TEXT
from test_paths import INVALID_NAME, NOT_READY, PATH_TOO_LONG, tree
from test_destination import FOLDER_NAME, NO_SPACE, Destination, SmallDrive, statvfs_kb, wait_until
from test_shortcut import COMMON_PROGRAMS, IDC_SHORTCUT_DIR, IDC_START_MENU_PATH, UNINSTALL_KEY, Installing, \
    double_click_item, lnkinfo
from test_versions import FAMILY_95, FAMILY_NT, expected_programs, user_programs

DIRECTORY = 101
NOT_ABSOLUTE = ("Type the whole path of the folder: a drive followed by its folders, such as " +
                PROPOSED_DIR + ".")


ON_ITS_OWN = " %s is installed only into a folder of its own, which its uninstaller can remove again." % NAME
BACK_AGAIN = " The shortcuts go into a folder from which %s's uninstaller can remove them again." % NAME


def root_warning(root, shortcuts=False):
    return ("%s is the root of a drive." % root + (BACK_AGAIN if shortcuts else ON_ITS_OWN)[:-1] +
            ", such as %s%s. Choose another %s." % (root, NAME, "folder" if shortcuts else "directory"))


def system_warning(folder, kind, shortcuts=False):
    return ("%s is the %s folder." % (folder, kind) + (BACK_AGAIN if shortcuts else ON_ITS_OWN) +
            " Choose another %s." % ("folder" if shortcuts else "directory"))


def above_warning(folder, kind, system, shortcuts=False):
    return ("%s holds the %s folder %s." % (folder, kind, system) + (BACK_AGAIN if shortcuts else ON_ITS_OWN) +
            " Choose another %s." % ("folder" if shortcuts else "directory"))


def startup_warning(folder, shortcuts=False):
    if shortcuts:
        return ("%s is the StartUp folder: %s, its notes and its uninstaller would start at every log-on. "
                "Choose another folder." % (folder, NAME))
    return "%s is the StartUp folder, whose programs start at every log-on. Choose another directory." % folder


def in_startup_warning(folder, startup, shortcuts=False):
    return ("%s lies in the StartUp folder %s, which holds what starts at every log-on: it is no place for the %s "
            "of %s. Choose another %s." % (folder, startup, "shortcuts" if shortcuts else "program files", NAME,
                                           "folder" if shortcuts else "directory"))


def file_warning(path, shortcuts=False):
    return ("%s is a file, not a folder, so the %s cannot be made there. Choose another %s." %
            (path, "shortcut folder" if shortcuts else "installation directory", "folder" if shortcuts else "directory"))


def share_warning(folder):
    return ("%s is on a share. The shortcut folder must lie on a drive, where %s's uninstaller can remove the "
            "shortcuts again. Choose a folder on a drive." % (folder, NAME))


def profile(s):
    """The profile folder of the prefix's user."""
    return user_programs(s).split("\\AppData\\")[0]


def shell_link(target):
    """The bytes of a shell link file to target, as another product's setup would have written it: the
    header and a location block with the local path (ANSI), no other parts."""
    header = struct.pack("<I16sIIQQQIIIHHII", 0x4C, bytes.fromhex("0114020000000000c000000000000046"), 0x02, 0x20,
                         0, 0, 0, 0, 0, 1, 0, 0, 0, 0)
    volume = struct.pack("<IIII", 0x11, 3, 0x1234, 0x10) + b"\0"
    path = target.encode("latin-1") + b"\0"
    base_at = 0x1C + len(volume)
    suffix_at = base_at + len(path)
    location = struct.pack("<IIIIIII", suffix_at + 1, 0x1C, 1, 0x1C, base_at, 0, suffix_at) + volume + path + b"\0"
    return header + location + struct.pack("<I", 0)


def no_such_drive(letter):
    return "There is no drive %s: on this computer. Choose one of the drives that \"Browse\" lists." % letter


def elsewhere_question(earlier):
    return ("%s is already installed in %s.\nIf you install it in another directory, the installation in %s "
            "stays where it is, but it is no longer listed in the installed programs.\nInstall in the other "
            "directory anyway?" % (NAME, earlier, earlier))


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
            folder = (expected_programs(s, mode) if mode else COMMON_PROGRAMS) + "\\" + NAME
            s.finish_and_close(self, page, folder)
            s.check_installed(self, folder)
            for name in ("quelt.exe", "notes.wri", os.path.join("pages", "text01.tx_")):
                self.assertTrue(os.path.isfile(os.path.join(s.unix_path(s.install_dir), name)), name)
            self.assertFalse(os.path.exists(s.unix_path(PROPOSED_DIR)), "nothing goes elsewhere")

    def test_typed_paths_the_rules_refuse_are_warned_about_and_the_page_stays(self):
        too_long = "C:" + "\\long folder name" * 15 + "\\Quelt"
        cases = [("..", NOT_ABSOLUTE), ("Typed\\Quelt", NOT_ABSOLUTE), ("C:", NOT_ABSOLUTE), ("C:\\", root_warning("C:\\")),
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
            s.set_text(s.page.hwnd, DIRECTORY, PROPOSED_DIR)
            s.key(s.page.hwnd, "Enter")
            s.after_next_goes_to_copy(self)
            self.assertTrue(os.path.isdir(os.path.join(s.program_files, NAME)))


class FoldersTheProductMayNotOwn(unittest.TestCase):
    """The one rule for a folder of the product's own, wherever the destination comes from."""

    @staticmethod
    def a_file(s):
        with open(os.path.join(s.drive_c, "afile.txt"), "w") as f:
            f.write("the user's file\n")

    def test_typed_system_folders_roots_and_files_are_named_and_nothing_is_made(self):
        with Destination(self, self.a_file) as s:
            me = profile(s)
            startup = COMMON_PROGRAMS + "\\StartUp"
            cases = [("C:\\Program files", system_warning("C:\\Program files", "Program Files")),
                     ("c:\\program files\\common files", system_warning("c:\\program files\\common files",
                                                                      "Common Files")),
                     ("C:\\windows", system_warning("C:\\windows", "Windows")),
                     ("C:\\WINDOWS\\system32", system_warning("C:\\WINDOWS\\system32", "system")),
                     (me, system_warning(me, "profile")),
                     ("C:\\users", above_warning("C:\\users", "profile", me)),
                     ("C:\\ProgramData", system_warning("C:\\ProgramData", "all-users data")),
                     (startup, startup_warning(startup)),
                     (startup + "\\" + NAME, in_startup_warning(startup + "\\" + NAME, startup)),
                     ("D:\\", root_warning("D:\\")),
                     ("C:/Program files/", system_warning("C:\\Program files", "Program Files")),
                     ("C:\\afile.txt\\Quelt", file_warning("C:\\afile.txt")),
                     ("C:\\afile.txt", file_warning("C:\\afile.txt"))]
            before = tree(s.drive_c)
            for typed, warning in cases:
                s.set_text(s.page.hwnd, DIRECTORY, typed)
                s.key(s.page.hwnd, "Enter")
                box = s.wait_message_box(caption="Warning")
                self.assertEqual((box.text, box.owner), (warning, s.page.hwnd), typed)
                s.answer(box, IDOK)
                self.assertEqual(wait_until(lambda: s.focus(s.page.hwnd).id, DIRECTORY), DIRECTORY, typed)
                self.assertEqual(s.edit(), typed, "the box keeps what was typed")
            self.assertIsNone(s.wait_exit(0), "the page stays")
            self.assertEqual(tree(s.drive_c), before, "nothing is made or changed on drive C")
            # Forward slashes make a whole path too: it is taken and made.
            s.set_text(s.page.hwnd, DIRECTORY, "C:/Typed/Quelt")
            s.key(s.page.hwnd, "Enter")
            s.after_next_goes_to_copy(self)
            self.assertTrue(os.path.isdir(os.path.join(s.drive_c, "Typed", "Quelt")))

    def test_the_browser_refuses_a_system_folder_and_a_folder_above_one(self):
        with Destination(self) as s:
            browser = s.browse()
            s.pick_drive("C:\\")
            before = tree(s.drive_c)
            for name, warning in (("windows", system_warning("C:\\windows", "Windows")),
                                  ("users", above_warning("C:\\users", "profile", profile(s)))):
                s.set_text(browser.hwnd, FOLDER_NAME, name)
                s.click(browser.hwnd, IDOK)
                box = s.wait_message_box(caption="Warning")
                self.assertEqual((box.text, box.owner), (warning, browser.hwnd), name)
                s.answer(box, IDOK)
                self.assertEqual(s.windows(cls="#32770", title="Setup - directory")[0].hwnd, browser.hwnd,
                                 "the browser stays")
            self.assertEqual(tree(s.drive_c), before)

    def test_an_earlier_installation_in_a_system_folder_is_not_proposed(self):
        def its_entry(s):
            s.wine("reg", "add", UNINSTALL_KEY, "/v", "Progdir", "/d", "C:\\Program files", "/f")

        with Destination(self, before_start=its_entry) as s:
            self.assertEqual(s.edit(), PROPOSED_DIR, "the page's own proposal")
            # Nothing counts as installed elsewhere: "Next" asks nothing.
            s.key(s.page.hwnd, "Enter")
            s.after_next_goes_to_copy(self)


class TypedOnAnotherDrive(unittest.TestCase):
    """A directory typed on another drive than the one shown is judged by its own drive."""

    def test_a_drive_without_its_disc_is_not_ready(self):
        def removable(s):
            s.disc = os.path.join(s.dir, "disc")
            os.makedirs(s.disc)
            s.add_drive("e", s.disc)

        with Destination(self, prepare=removable) as s:
            shutil.rmtree(s.disc)  # the disc goes once the drive table holds E:
            s.set_text(s.page.hwnd, DIRECTORY, "E:\\Quelt")
            s.key(s.page.hwnd, "Enter")
            box = s.wait_message_box(caption="Warning")
            self.assertEqual((box.text, box.owner), (NOT_READY, s.page.hwnd))
            s.answer(box, IDOK)
            self.assertIsNone(s.message_box(timeout=1), "no question follows")
            self.assertIsNone(s.wait_exit(0), "the page stays")

    def test_a_full_drive_is_refused_while_the_shown_one_is_roomy(self):
        folder = SmallDrive.mount_small_drive(self)
        with Destination(self, lambda s: s.add_drive("e", folder)) as s:
            self.assertEqual(s.edit(), PROPOSED_DIR)
            s.set_text(s.page.hwnd, DIRECTORY, "E:\\Quelt")
            s.key(s.page.hwnd, "Enter")
            box = s.wait_message_box()
            self.assertEqual((box.text, box.owner), (NO_SPACE, s.page.hwnd))
            s.answer(box, IDNO)
            self.assertIsNone(s.wait_exit(0), "the page stays")
            self.assertEqual(os.listdir(folder), [], "nothing is made on the full drive")

    def test_a_roomy_drive_is_taken_while_the_shown_one_is_full(self):
        folder = SmallDrive.mount_small_drive(self)

        def drives(s):
            s.add_drive("t", folder)
            s.roomy = os.path.join(s.dir, "roomy")
            os.makedirs(s.roomy)
            s.add_drive("e", s.roomy)

        with Destination(self, drives) as s:
            # The small drive is the one shown: its free space is what the page holds now.
            browser = s.browse()
            s.pick_drive("T:\\")
            s.click(browser.hwnd, IDCANCEL)  # Cancel keeps the drive
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            self.assertEqual(wait_until(s.edit, "T:\\" + NAME), "T:\\" + NAME)
            self.assertGreater(statvfs_kb(s.roomy), statvfs_kb(folder))
            s.set_text(s.page.hwnd, DIRECTORY, "E:\\Quelt")
            s.key(s.page.hwnd, "Enter")
            s.after_next_goes_to_copy(self)
            self.assertTrue(os.path.isdir(os.path.join(s.roomy, "Quelt")))
            self.assertEqual(os.listdir(folder), [])


class TypedShortcutFolder(unittest.TestCase):
    def test_a_typed_start_menu_folder_gets_the_links(self):
        with TypedInstallation(self) as s:
            s.install_dir = PROPOSED_DIR
            s.type_destination(s.install_dir)
            page = s.to_finnish()
            folder = "C:\\Quelt links"
            s.set_text(page.hwnd, IDC_SHORTCUT_DIR, folder)
            s.finish_and_close(self, page, folder)
            s.check_installed(self, folder)
            self.assertFalse(os.path.exists(s.unix_path(COMMON_PROGRAMS + "\\" + NAME)), "no links elsewhere")


class ShortcutFoldersTheProductMayNotOwn(unittest.TestCase):
    @staticmethod
    def a_file(s):
        with open(s.unix_path("C:\\afile.txt"), "w") as f:
            f.write("the user's file\n")

    def test_typed_system_folders_startup_roots_shares_and_files_are_named_and_nothing_is_made(self):
        with TypedInstallation(self, prepare=self.a_file) as s:
            page = s.to_shortcut_page()
            startup, mine = COMMON_PROGRAMS + "\\StartUp", user_programs(s) + "\\StartUp"
            cases = [("C:\\windows", system_warning("C:\\windows", "Windows", True)),
                     ("C:/windows", system_warning("C:\\windows", "Windows", True)),
                     (startup, startup_warning(startup, True)),
                     (mine, startup_warning(mine, True)),
                     (startup + "\\" + NAME, in_startup_warning(startup + "\\" + NAME, startup, True)),
                     ("C:\\", root_warning("C:\\", True)),
                     ("\\\\server\\share\\Quelt", share_warning("\\\\server\\share\\Quelt")),
                     ("C:\\afile.txt\\Links", file_warning("C:\\afile.txt", True)),
                     (profile(s), system_warning(profile(s), "profile", True)),
                     ("C:\\Program Files", system_warning("C:\\Program Files", "Program Files", True))]
            before = tree(os.path.join(s.prefix, "drive_c"))
            for typed, warning in cases:
                s.set_text(page.hwnd, IDC_SHORTCUT_DIR, typed)
                s.key(page.hwnd, "Enter")
                box = s.wait_message_box(caption="Warning")
                self.assertEqual((box.text, box.owner), (warning, page.hwnd), typed)
                s.answer(box, IDOK)
                self.assertEqual(s.text(page.hwnd, IDC_SHORTCUT_DIR), typed, "the box keeps what was typed")
            self.assertIsNone(s.wait_exit(0), "the page stays")
            self.assertEqual(tree(os.path.join(s.prefix, "drive_c")), before, "nothing is made on drive C")
            folder = "C:\\Quelt links"
            s.set_text(page.hwnd, IDC_SHORTCUT_DIR, "C:/Quelt links/")
            s.finish_and_close(self, page, folder)
            s.check_installed(self, folder)

    def test_the_browsed_startup_folder_is_refused_by_ok_and_by_finnish(self):
        with Installing(self) as s:
            page = s.to_shortcut_page()
            browser = s.open_browser(page)
            items = s.list_items(browser.hwnd, 212)
            startup = [i for i in items if i.text == "StartUp"]
            self.assertTrue(startup, [i.text for i in items])
            double_click_item(s, browser.hwnd, 212, IDC_START_MENU_PATH, startup[0].index)
            folder = COMMON_PROGRAMS + "\\StartUp\\" + NAME
            self.assertEqual(s.text(browser.hwnd, IDC_START_MENU_PATH), folder)
            warning = in_startup_warning(folder, COMMON_PROGRAMS + "\\StartUp", True)
            s.click(browser.hwnd, IDOK)
            box = s.wait_message_box(caption="Warning")
            self.assertEqual((box.text, box.owner), (warning, browser.hwnd))
            s.answer(box, IDOK)
            self.assertIsNotNone(s.find_window(owner=page.hwnd, timeout=0), "the browser stays")
            # Cancel keeps the folder it was left in; "Finnish" refuses it then.
            s.key(browser.hwnd, "Escape")
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            self.assertEqual(s.text(page.hwnd, IDC_SHORTCUT_DIR), folder)
            s.key(page.hwnd, "Enter")
            box = s.wait_message_box(caption="Warning")
            self.assertEqual((box.text, box.owner), (warning, page.hwnd))
            s.answer(box, IDOK)
            self.assertIsNone(s.wait_exit(0), "the page stays")
            self.assertFalse(os.path.exists(s.unix_path(folder)))
            self.assertIsNone(s.reg_query(UNINSTALL_KEY).get("Scdir"), "nothing is registered")

    def test_another_products_links_are_replaced_only_after_yes(self):
        other = COMMON_PROGRAMS + "\\Other"

        def other_product(s):
            folder = s.unix_path(other)
            os.makedirs(folder)
            for name, target in (("Uninstall.lnk", "uninst.exe"), ("Readme.lnk", "readme.txt")):
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(shell_link("C:\\Program files\\Other\\" + target))

        with TypedInstallation(self, prepare=other_product) as s:
            folder = s.unix_path(other)
            theirs = {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)}
            self.assertEqual(lnkinfo(os.path.join(folder, "Readme.lnk")).get("Local path"),
                             "C:\\Program files\\Other\\readme.txt")
            page = s.to_shortcut_page()
            before = tree(os.path.join(s.prefix, "drive_c"))
            question = ("The shortcut folder %s already holds Uninstall.lnk and Readme.lnk, which do not start this "
                        "installation of %s: they may belong to another program.\nReplace them?" % (other, NAME))
            s.set_text(page.hwnd, IDC_SHORTCUT_DIR, other)
            s.key(page.hwnd, "Enter")
            box = s.wait_message_box(caption="Question")
            self.assertEqual((box.text, sorted(box.buttons), box.owner), (question, [IDYES, IDNO], page.hwnd))
            s.answer(box, IDNO)
            self.assertIsNone(s.message_box(timeout=1), "one question")
            self.assertIsNone(s.wait_exit(0), "No goes back to the page")
            self.assertEqual({n: open(os.path.join(folder, n), "rb").read() for n in os.listdir(folder)}, theirs)
            self.assertEqual(tree(os.path.join(s.prefix, "drive_c")), before, "nothing is made or changed")
            self.assertIsNone(s.reg_query(UNINSTALL_KEY).get("Scdir"), "nothing is registered")
            s.key(page.hwnd, "Enter")
            s.answer_message_box(IDYES, caption="Question")
            s.close_shell_window("Other")
            box = s.wait_message_box(timeout=20)
            self.assertEqual(box.text, SUCCESS_TEXT)
            s.answer(box, IDOK)
            self.assertEqual(s.wait_exit(), 0)
            s.check_installed(self, other)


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
