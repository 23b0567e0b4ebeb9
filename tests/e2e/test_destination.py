# The destination page and its folder browser as the user meets them: the proposed directory,
# the drives, walking the folders, the folder name, "Next" and a drive that is too small.
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import IDCANCEL, IDNO, IDOK, IDYES, REQUIRED_KB, ROOT, E2EError, Session
from harness import NAME, PROPOSED_DIR, UNINSTALL_KEY

SHOTS = os.path.join(os.environ.get("QUELT_ARTIFACTS", os.path.join(ROOT, "artifacts")), "e2e-screens")

NO_DIRECTORY = "You forget to select a directory"
NO_SPACE = ("You do not have enough Free disk space on this drive for installation. Change the drive or "
            "remove some other program-s to free more disk space.")
EXISTS = "Directory allready exsist or disk isn't writeable.\nContinue with installation anyway"
NOT_READY = "The drive is not ready. Insert a disk into the drive or choose another drive."
LABEL = re.compile(r"^ Available: (\d+) KB, Required: %d KB$" % REQUIRED_KB)

# Controls of the page ("IDD_DIR") and of the browser ("IDD_BROWSE").
BROWSE, DIRECTORY = 100, 101
PATH_LINE, FREE_SPACE, DRIVE_BOX, FOLDER_NAME, FOLDER_LIST = 102, 103, 104, 105, 107
# Image-list positions: the icons are added in the order folder, up, new folder.
FOLDER_ICON, UP_ICON, NEW_FOLDER_ICON = 0, 1, 2
PARENT = "........"


def wait_until(read, expected, timeout=5):
    """Polls read() until it gives expected; returns the last value read."""
    deadline = time.monotonic() + timeout
    while True:
        value = read()
        if value == expected or time.monotonic() > deadline:
            return value
        time.sleep(0.05)


class Destination(Session):
    """A session at the destination page: SETUP.EXE from its medium on D:, agreed."""

    def __init__(self, test, prepare=None, before_start=None):
        """prepare(session) runs before Wine starts (drives, folders); before_start(session) once
        Wine runs, before SETUP.EXE starts (the registry)."""
        super().__init__(test.id())
        self.prepare, self.before_start = prepare, before_start

    def prepare_prefix(self):
        # Drives and folders go in before Wine starts, so that its drive list has them.
        self.medium()
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self.program_files = os.path.join(self.drive_c, "Program Files")
        if self.prepare:
            self.prepare(self)
        # C:'s free space before the page measures it, for comparing with what the page shows.
        self.free_before_kb = statvfs_kb(self.drive_c)

    def open(self):
        super().open()
        if self.before_start:
            self.before_start(self)
        self.start_setup("D:\\")
        agreement = self.wait_page()
        self.click(agreement.hwnd, IDOK)
        self.page = self.wait_page(exclude=[agreement])
        self.shown = [agreement, self.page]

    def edit(self):
        return self.text(self.page.hwnd, DIRECTORY)

    def browse(self):
        self.click(self.page.hwnd, BROWSE)
        self.browser = self.wait_window("#32770", "Setup - directory", owner=self.page.hwnd)
        return self.browser

    def items(self):
        return sorted((i.text, i.image) for i in self.list_items(self.browser.hwnd, FOLDER_LIST))

    def path_line(self):
        return self.text(self.browser.hwnd, PATH_LINE)

    def double_click(self, text, image, mouse=False):
        """Double-clicks the item wherever the sorted list shows it, then waits for the list
        to be filled again (the path line is written last)."""
        before = self.path_line()
        for item in self.list_items(self.browser.hwnd, FOLDER_LIST):
            if item.text == text and item.image == image:
                self.list_double_click(self.browser.hwnd, FOLDER_LIST, item.index, mouse=mouse)
                # A loaded machine may take seconds to fill the list: the line is waited for, long.
                deadline = time.monotonic() + 60
                while self.path_line() == before:
                    if time.monotonic() > deadline:
                        raise E2EError("the path line stayed %r after the double-click on %r" % (before, text))
                    time.sleep(0.05)
                return
        raise E2EError("no item %r with image %d in %s" % (text, image, self.items()))

    def free_kb(self):
        match = LABEL.match(self.text(self.browser.hwnd, FREE_SPACE))
        if not match:
            raise E2EError("free-space label reads %r" % self.text(self.browser.hwnd, FREE_SPACE))
        return int(match.group(1))

    def pick_drive(self, root):
        items, _ = self.combo_items(self.browser.hwnd, DRIVE_BOX)
        index = [i.text for i in items].index(root)
        self.combo_pick(self.browser.hwnd, DRIVE_BOX, index)
        line = wait_until(self.path_line, root + NAME)
        if line != root + NAME:
            raise E2EError("picking %s left the path line at %r" % (root, line))

    def after_next_goes_to_copy(self, test):
        """"Next" armed the copy step: the page is gone without a question, and the copy page
        (the page with the progress static 214) follows."""
        test.assertTrue(self.wait_gone(self.page.hwnd, 5), "the page ends")
        copy_page = self.find_window("#32770", "", owner=self.main.hwnd, timeout=5, exclude=self.shown)
        test.assertIsNotNone(copy_page, "a page follows \"Next\"")
        test.assertIn(214, [c.id for c in self.controls(copy_page.hwnd)], "the copy page follows")


def statvfs_kb(path):
    info = os.statvfs(path)
    return info.f_bavail * info.f_frsize // 1000


def near(measured_kb, path, before_kb):
    """The disk under a shared /tmp changes while other scenarios run, so the figure is compared with
    the free space measured just before the browser measured it and just after: within those, and
    0.5 % of slack, still tells units of 1000 bytes from units of 1024 (2.4 % apart). The small-drive
    scenario checks the exact figure."""
    after_kb = statvfs_kb(path)
    low, high = min(before_kb, after_kb), max(before_kb, after_kb)
    return low - low // 200 <= measured_kb <= high + high // 200


class OpeningThePage(unittest.TestCase):
    def test_proposes_program_files_and_focuses_next(self):
        with Destination(self) as s:
            self.assertEqual(s.edit(), PROPOSED_DIR)
            controls = {c.id: c for c in s.controls(s.page.hwnd)}
            self.assertEqual([controls[i].text for i in (1, 2, BROWSE)], ["Next", "Cancel", "Browse"])
            focus = s.focus(s.page.hwnd)
            self.assertEqual(focus.id, IDOK, "Next has the focus")
            s.screenshot(os.path.join(SHOTS, "destination.png"))

    def test_without_program_files_proposes_the_root(self):
        def remove_program_files(s):
            shutil.rmtree(s.program_files)

        with Destination(self, remove_program_files) as s:
            self.assertEqual(s.edit(), "C:\\" + NAME)


class FolderBrowser(unittest.TestCase):
    @staticmethod
    def folders(s):
        for name in ("Alpha", NAME, ".cache", "Alpha\\Inner"):
            os.makedirs(os.path.join(s.program_files, *name.split("\\")), exist_ok=True)
        with open(os.path.join(s.program_files, "notes.txt"), "w") as f:
            f.write("not a folder\n")

    def test_opens_on_program_files_and_walks_the_folders(self):
        with Destination(self, self.folders) as s:
            before_kb = s.free_before_kb
            browser = s.browse()
            items, _ = s.combo_items(browser.hwnd, DRIVE_BOX)
            roots = [i.text for i in items]
            self.assertIn("C:\\", roots)
            self.assertIn("D:\\", roots)
            self.assertEqual([i.text for i in items if i.selected], ["C:\\"], "C:\\ is selected")
            self.assertEqual(s.text(browser.hwnd, FOLDER_NAME), NAME)
            self.assertEqual(s.path_line(), PROPOSED_DIR)
            self.assertTrue(near(s.free_kb(), s.drive_c, before_kb), (s.free_kb(), before_kb, statvfs_kb(s.drive_c)))

            listed = s.items()
            self.assertIn((PARENT, UP_ICON), listed)
            self.assertIn(("Alpha", FOLDER_ICON), listed)
            # A folder named like the product shows twice: itself and the new-folder item.
            self.assertIn((NAME, FOLDER_ICON), listed)
            self.assertIn((NAME, NEW_FOLDER_ICON), listed)
            names = [text for text, _ in listed]
            self.assertNotIn(".cache", names, "dot-folders are hidden")
            self.assertNotIn("notes.txt", names, "files are not listed")
            self.assertEqual([t for t, i in listed if i == NEW_FOLDER_ICON], [NAME], "one new-folder item")
            s.screenshot(os.path.join(SHOTS, "folder-browser.png"))

            # Down into a folder with the mouse, where the sorted list shows it.
            s.double_click("Alpha", FOLDER_ICON, mouse=True)
            self.assertEqual(s.path_line(), "C:\\Program files\\Alpha\\" + NAME)
            self.assertEqual(s.items(), [(PARENT, UP_ICON), ("Inner", FOLDER_ICON), (NAME, NEW_FOLDER_ICON)])
            s.double_click(PARENT, UP_ICON)
            self.assertEqual(s.path_line(), PROPOSED_DIR)
            # Up to the drive root: its backslash stays and there is no parent item.
            s.double_click(PARENT, UP_ICON)
            self.assertEqual(s.path_line(), "C:\\" + NAME)
            self.assertNotIn(PARENT, [t for t, _ in s.items()])
            program_files = [t for t, _ in s.items() if t.lower() == "program files"]
            self.assertEqual(len(program_files), 1)
            s.double_click(program_files[0], FOLDER_ICON)
            self.assertEqual(s.path_line().lower(), ("c:\\program files\\" + NAME).lower())
            # The new-folder item leads into the product folder, made or not.
            s.double_click(NAME, NEW_FOLDER_ICON)
            self.assertEqual(s.path_line().lower(), ("c:\\program files\\%s\\%s" % (NAME, NAME)).lower())
            self.assertEqual(s.items(), [(PARENT, UP_ICON), (NAME, NEW_FOLDER_ICON)])

            s.click(browser.hwnd, IDOK)
            self.assertTrue(s.wait_gone(browser.hwnd, 5), "OK closes the browser")
            self.assertEqual(s.edit().lower(), ("c:\\program files\\%s\\%s" % (NAME, NAME)).lower())

    def test_a_renamed_folder_counts_and_reopening_sets_the_name_back(self):
        with Destination(self) as s:
            browser = s.browse()
            s.set_text(browser.hwnd, FOLDER_NAME, "Tools")
            time.sleep(0.3)
            self.assertEqual(s.path_line(), PROPOSED_DIR, "typing does not refill the list")
            s.click(browser.hwnd, IDOK)
            self.assertTrue(s.wait_gone(browser.hwnd, 5))
            self.assertEqual(wait_until(s.edit, "C:\\Program files\\Tools"), "C:\\Program files\\Tools")
            # Opening again: the edit says Quelt at once, the list still shows Tools until its next fill.
            browser = s.browse()
            self.assertEqual(s.text(browser.hwnd, FOLDER_NAME), NAME)
            self.assertEqual(s.path_line(), "C:\\Program files\\Tools")
            self.assertIn(("Tools", NEW_FOLDER_ICON), s.items())
            s.pick_drive("C:\\")
            self.assertIn((NAME, NEW_FOLDER_ICON), s.items())

    def test_picking_d_then_cancel_shows_d_and_next_creates_it(self):
        with Destination(self) as s:
            browser = s.browse()
            before_kb = statvfs_kb(s.medium_dir)
            s.pick_drive("D:\\")
            # The medium holds only files: no parent item, no folders, the new-folder item.
            self.assertEqual(s.items(), [(NAME, NEW_FOLDER_ICON)])
            self.assertTrue(near(s.free_kb(), s.medium_dir, before_kb),
                            (s.free_kb(), before_kb, statvfs_kb(s.medium_dir)))
            s.click(browser.hwnd, IDCANCEL)
            self.assertTrue(s.wait_gone(browser.hwnd, 5))
            self.assertEqual(wait_until(s.edit, "D:\\" + NAME), "D:\\" + NAME, "Cancel keeps the browser's changes")

            s.click(s.page.hwnd, IDOK)
            s.after_next_goes_to_copy(self)
            self.assertTrue(os.path.isdir(os.path.join(s.medium_dir, NAME)), "D:\\" + NAME + " is made")

    def test_folder_name_is_held_at_99_characters_and_an_empty_one_is_refused(self):
        with Destination(self) as s:
            browser = s.browse()
            name99 = "n" * 99
            s.set_text(browser.hwnd, FOLDER_NAME, name99)
            # From OK, Tab goes to the name; End leaves the caret after the last character.
            s.key(browser.hwnd, "Tab", "End")
            s.type_text(browser.hwnd, "x")
            time.sleep(0.5)
            self.assertEqual(s.text(browser.hwnd, FOLDER_NAME), name99, "the 100th character is refused")
            s.set_text(browser.hwnd, FOLDER_NAME, "p" * 150)
            self.assertEqual(wait_until(lambda: s.text(browser.hwnd, FOLDER_NAME), name99), name99)

            s.set_text(browser.hwnd, FOLDER_NAME, "")
            s.click(browser.hwnd, IDOK)
            box = s.wait_message_box()
            self.assertEqual((box.caption, box.text, box.buttons, box.owner),
                             ("Warning", NO_DIRECTORY, [IDOK], browser.hwnd))
            s.answer(box, IDOK)
            self.assertEqual(s.windows(cls="#32770", title="Setup - directory")[0].hwnd, browser.hwnd,
                             "the browser stays")
            self.assertEqual(wait_until(lambda: s.focus(browser.hwnd).id, FOLDER_NAME), FOLDER_NAME)

            # Cancel keeps the empty name: the page shows the bare base and "Next" refuses.
            s.click(browser.hwnd, IDCANCEL)
            self.assertTrue(s.wait_gone(browser.hwnd, 5))
            self.assertEqual(wait_until(s.edit, "C:\\Program files\\"), "C:\\Program files\\")
            s.click(s.page.hwnd, IDOK)
            box = s.wait_message_box()
            self.assertEqual((box.caption, box.text, box.owner), ("Warning", NO_DIRECTORY, s.page.hwnd))
            s.answer(box, IDOK)
            self.assertEqual(wait_until(lambda: s.focus(s.page.hwnd).id, DIRECTORY), DIRECTORY,
                             "the focus goes to the directory edit")
            self.assertIsNone(s.wait_exit(0))
            self.assertFalse(os.path.exists(os.path.join(s.program_files, NAME)))


class Next(unittest.TestCase):
    @staticmethod
    def existing(s):
        os.makedirs(os.path.join(s.program_files, NAME))

    def test_an_existing_directory_asks_and_no_ends_the_setup(self):
        with Destination(self, self.existing) as s:
            s.click(s.page.hwnd, IDOK)
            box = s.wait_message_box()
            self.assertEqual((box.text, sorted(box.buttons), box.owner), (EXISTS, [IDYES, IDNO], s.page.hwnd))
            s.answer(box, IDNO)
            closing = s.wait_message_box(caption="Setup canceled")
            self.assertEqual(closing.text, "Program will exit")
            s.answer(closing, IDOK)
            self.assertEqual(s.wait_exit(), 2, "cancelled before anything changed")

    def test_an_existing_directory_and_yes_goes_on(self):
        with Destination(self, self.existing) as s:
            s.click(s.page.hwnd, IDOK)
            s.answer_message_box(IDYES)
            s.after_next_goes_to_copy(self)

    def test_a_free_directory_is_created(self):
        with Destination(self) as s:
            s.click(s.page.hwnd, IDOK)
            s.after_next_goes_to_copy(self)
            self.assertTrue(os.path.isdir(os.path.join(s.program_files, NAME)))


class DriveWithoutDisc(unittest.TestCase):
    def test_a_drive_picked_after_one_without_its_disc_is_measured_again(self):
        def removable(s):
            s.disc = os.path.join(s.dir, "disc")
            os.makedirs(s.disc)
            s.add_drive("e", s.disc)

        with Destination(self, prepare=removable) as s:
            shutil.rmtree(s.disc)  # the disc goes once the drive table holds E:
            browser = s.browse()
            s.pick_drive("E:\\")
            self.assertEqual(s.free_kb(), 0)
            s.click(browser.hwnd, IDOK)
            box = s.wait_message_box(caption="Warning")
            self.assertEqual(box.text, NOT_READY)
            s.answer(box, IDOK)
            # Drive D, with the medium in it, is ready again: its space shows and OK takes it.
            before_kb = statvfs_kb(s.medium_dir)
            s.pick_drive("D:\\")
            self.assertTrue(near(s.free_kb(), s.medium_dir, before_kb), s.free_kb())
            s.click(browser.hwnd, IDOK)
            self.assertTrue(s.wait_gone(browser.hwnd, 5), "OK takes the ready drive")
            self.assertEqual(wait_until(s.edit, "D:\\" + NAME), "D:\\" + NAME)
            s.click(s.page.hwnd, IDOK)
            s.after_next_goes_to_copy(self)


class Cancel(unittest.TestCase):
    def test_cancel_then_no_keeps_the_page_and_next_still_works(self):
        with Destination(self) as s:
            s.click(s.page.hwnd, IDCANCEL)
            box = s.wait_message_box()
            self.assertEqual((box.caption, box.text, sorted(box.buttons), box.owner),
                             ("Question", "Are you sure you want to cancel the setup?", [IDYES, IDNO], s.page.hwnd))
            s.answer(box, IDNO)
            self.assertIsNone(s.wait_new_window([s.main] + s.shown, 1.5), "no step is armed")
            s.click(s.page.hwnd, IDOK)
            s.after_next_goes_to_copy(self)
            self.assertTrue(os.path.isdir(os.path.join(s.program_files, NAME)))

    def test_escape_then_yes_ends_the_setup(self):
        with Destination(self) as s:
            s.key(s.page.hwnd, "Escape")
            s.answer_message_box(IDYES, caption="Question")
            self.assertTrue(s.wait_gone(s.page.hwnd, 5))
            closing = s.wait_message_box(caption="Setup canceled")
            self.assertEqual(closing.text, "Program will exit")
            s.answer(closing, IDOK)
            self.assertEqual(s.wait_exit(), 2, "cancelled before anything changed")
            self.assertFalse(os.path.exists(os.path.join(s.program_files, NAME)))


class SmallDrive(unittest.TestCase):
    """A drive smaller than the required space, for real: a tmpfs mounted for the scenario and mapped as T:."""

    def mount_small_drive(self):
        folder = tempfile.mkdtemp(prefix="quelt-e2e-small-")
        self.addCleanup(os.rmdir, folder)
        if os.geteuid() != 0:
            self.skipTest("SKIPPED: mounting a tmpfs needs root")
        # Well below the required space, whatever the product's figure.
        size = "size=%dk" % max(256, REQUIRED_KB * 1000 // 1024 * 2 // 3)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", size, "tmpfs", folder], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            self.skipTest("SKIPPED: mounting a tmpfs is not permitted here: %s" %
                          done.stdout.decode(errors="replace").strip())
        # Cleanups run last in, first out: the session ends before the unmount.
        self.addCleanup(subprocess.run, ["umount", folder], stdin=subprocess.DEVNULL)
        return folder

    def test_an_earlier_installation_on_a_small_drive_is_judged_by_that_drive(self):
        folder = self.mount_small_drive()
        os.makedirs(os.path.join(folder, "Quelt"))
        expected_kb = statvfs_kb(folder)

        def earlier_installation(s):
            s.wine("reg", "add", UNINSTALL_KEY, "/v", "Progdir", "/d", "T:\\Quelt", "/f")

        with Destination(self, lambda s: s.add_drive("t", folder), earlier_installation) as s:
            self.assertEqual(s.edit(), "T:\\Quelt")
            # "Next" checks the proposed drive's space, not drive C's.
            s.click(s.page.hwnd, IDOK)
            box = s.wait_message_box()
            self.assertEqual((box.text, box.owner), (NO_SPACE, s.page.hwnd))
            s.answer(box, IDNO)
            # The browser shows that drive selected, with its own free space.
            browser = s.browse()
            items, _ = s.combo_items(browser.hwnd, DRIVE_BOX)
            self.assertEqual([i.text for i in items if i.selected], ["T:\\"])
            self.assertEqual(s.free_kb(), expected_kb)
            self.assertEqual(s.path_line(), "T:\\Quelt")

    def test_a_small_drive_is_refused_by_ok_and_by_next(self):
        folder = self.mount_small_drive()
        expected_kb = statvfs_kb(folder)
        self.assertLess(expected_kb, REQUIRED_KB)

        def map_drive(s):
            s.add_drive("t", folder)

        with Destination(self, map_drive) as s:
            browser = s.browse()
            s.pick_drive("T:\\")
            self.assertEqual(s.free_kb(), expected_kb)
            s.screenshot(os.path.join(SHOTS, "folder-browser-small-drive.png"))
            s.click(browser.hwnd, IDOK)
            box = s.wait_message_box()
            self.assertEqual((box.text, sorted(box.buttons), box.owner), (NO_SPACE, [IDYES, IDNO], browser.hwnd))
            s.answer(box, IDYES)
            self.assertIsNone(s.message_box(timeout=0.5))
            self.assertTrue(s.windows(cls="#32770", title="Setup - directory"), "the browser stays")

            s.click(browser.hwnd, IDCANCEL)
            self.assertTrue(s.wait_gone(browser.hwnd, 5))
            self.assertEqual(wait_until(s.edit, "T:\\" + NAME), "T:\\" + NAME)
            s.click(s.page.hwnd, IDOK)
            box = s.wait_message_box()
            self.assertEqual((box.text, sorted(box.buttons), box.owner), (NO_SPACE, [IDYES, IDNO], s.page.hwnd))
            s.answer(box, IDNO)
            self.assertIsNone(s.message_box(timeout=0.5))
            self.assertEqual([w.hwnd for w in s.windows(cls="#32770")], [s.page.hwnd], "the page stays")
            self.assertEqual(os.listdir(folder), [], "nothing is made on the small drive")


if __name__ == "__main__":
    unittest.main()
