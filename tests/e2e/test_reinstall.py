# Installing again, as a user meets it: from the CD twice and cancelled the third time, over an
# earlier installation cancelled at a row or failing at a running program, and after runs that
# were ended from the task list. A run that does not complete leaves the machine as it found it.
import os
import time
import unittest

from harness import IDCANCEL, IDOK, IDYES, E2EError
from test_copy import FAILURE, ORIGINALS, QUESTION, ROWS, disk_tree, line_of, read_only
from test_product import Product, SHORTCUT_DIR, UNINSTALL_KEY

INSTALL_DIR = "C:\\Program files\\Quelt"
IDRETRY = 4
FILES_IN_USE = ("Setup cannot replace these files while they are in use. Close Quelt and every program that uses "
                "these files, then choose Retry:")
LINES = [line_of(row) for row in range(24)]


def snapshot(session):
    """drive_c byte for byte (each file's SHA-1 and whether it is read-only, each link's target,
    each folder) and HKLM\\Software as `wine reg export` writes it."""
    entries = disk_tree(os.path.join(session.prefix, "drive_c"), with_read_only=True)
    export = os.path.join(session.dir, "software.reg")
    session.wine("reg", "export", "HKLM\\Software", "Z:" + export.replace("/", "\\"), "/y")
    with open(export, "rb") as f:
        registry = f.read().decode("utf-16", "replace").replace("\r", "")
    os.unlink(export)
    return entries, registry


def spare_files(base):
    """The copy step's spare row files (temporary or backup) below an installation folder."""
    return sorted(os.path.relpath(os.path.join(folder, name), base)
                  for folder, _, names in os.walk(base) for name in names if name.lower().startswith("~qs"))


def payload_folders(session):
    """The setup's own folders in the temporary directories of the prefix's users."""
    users = os.path.join(session.prefix, "drive_c", "users")
    return sorted(os.path.join(folder, name) for folder, dirs, _ in os.walk(users)
                  for name in dirs if name.startswith("QueltSetup."))


class Again(Product):
    """A Product session that runs SETUP.EXE as often as a scenario needs, from the CD or the
    medium on D:, and ends each run the way the scenario says."""

    def __init__(self, test, cd=False):
        super().__init__(test, cd=cd)
        self.root = None

    def start_setup(self, arguments="", exe=None, cwd=None):
        if exe and exe.endswith("SETUP.EXE"):
            self.root = arguments
        return super().start_setup(arguments, exe=exe, cwd=cwd)

    def base(self):
        return self.unix_path(INSTALL_DIR)

    def again(self):
        """Starts the next run of SETUP.EXE from the same medium."""
        self.main, self.seen = None, []
        self.start_setup(self.root, exe=self.root + "SETUP.EXE")

    def to_copy_page(self):
        """Enter on the agreement page and on the destination page (Yes to an existing folder)."""
        page = self.next_page("I Agree")
        self.key(page.hwnd, "Enter")
        page = self.next_page("Next")
        self.test.assertEqual(self.text(page.hwnd, 101), INSTALL_DIR)
        self.install_dir = INSTALL_DIR
        # The destination page asks about a folder that is there already.
        existed = os.path.isdir(self.base())
        self.key(page.hwnd, "Enter")
        if existed:
            box = self.wait_message_box(timeout=20)
            self.test.assertIn("allready exsist", box.text)
            self.answer(box, IDYES)
        page = self.wait_page(timeout=20, exclude=self.seen)
        self.seen.append(page)
        return page

    def complete(self):
        page = self.to_copy_page()
        if self.button_text(page) != "Finnish":  # the copy page, up while the rows are placed
            page = self.next_page("Finnish", timeout=60)
        self.finish_and_close(self.test, page, SHORTCUT_DIR)

    def wait_row(self, page, row, timeout=30):
        """Waits until the copy page shows row (or a later one) being placed."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.text(page.hwnd, 101)
            except E2EError:
                if row >= len(LINES) and self.wait_gone(page.hwnd, 0):
                    return len(LINES)  # the flush ended before the look: the page is gone
                raise
            if line in LINES and LINES.index(line) >= row:
                return LINES.index(line)
            if line.startswith("FINISHING"):  # every row is placed, the files go to the disk
                return len(LINES)
            time.sleep(0.01)
        raise E2EError("the copy page never showed row %d" % row)

    def cancel_at(self, row):
        page = self.to_copy_page()
        self.wait_row(page, row)
        self.click(page.hwnd, 2)
        box = self.wait_message_box(caption="Question")
        self.test.assertEqual(box.text, QUESTION)
        self.answer(box, IDYES)
        closing = self.answer_message_box(IDOK, caption="Setup canceled")
        self.test.assertEqual(closing.text, "Program will exit")
        self.test.assertEqual(self.wait_exit(), 5)

    def end_at(self, row):
        """Ends the run from outside, as the task list does, once row is being placed."""
        page = self.to_copy_page()
        self.wait_row(page, row)
        rc, rows = self.driver.call("kill")
        self.test.assertEqual(rc, 0, rows)

    def refused_while_held(self, row):
        """A file of the earlier installation held open is named after "Next", before anything
        changes; Cancel keeps the page, and cancelling the setup there ends with exit code 2."""
        path = INSTALL_DIR + "\\" + ROWS[row][1].replace("/", "\\")
        rc, rows = self.driver.call("hold", path)
        self.test.assertEqual(rc, 0, rows)
        page = self.next_page("I Agree")
        self.key(page.hwnd, "Enter")
        page = self.next_page("Next")
        self.key(page.hwnd, "Enter")
        box = self.wait_message_box(caption="Setup", timeout=30)
        self.test.assertEqual(box.text, FILES_IN_USE + "\n" + path)
        self.test.assertEqual(sorted(box.buttons), [IDCANCEL, IDRETRY])
        self.answer(box, IDCANCEL)
        self.test.assertTrue(self.wait_gone(box.hwnd, 10))
        self.test.assertIsNone(self.message_box(timeout=0.5), "Cancel asks nothing more")
        self.click(page.hwnd, IDCANCEL)
        self.answer_message_box(IDYES, caption="Question")
        self.answer_message_box(IDOK, caption="Setup canceled")
        self.test.assertEqual(self.wait_exit(), 2, "cancelled before anything changed")
        self.driver.call("release")

    def mark_earlier_installation(self):
        """The earlier installation's files differ from the new ones: a quelt.cfg the user
        changed, a distinct quelt.exe, and a page that is read-only."""
        base = self.base()
        with open(os.path.join(base, "quelt.cfg"), "ab") as f:
            f.write(b"\r\nchanged by the user\r\n")
        with open(os.path.join(base, "quelt.exe"), "ab") as f:
            f.write(b"an earlier build")
        os.chmod(os.path.join(base, "pages", "text03.tx_"), 0o444)

    def check_unchanged(self, before):
        files_before, registry_before = before
        files_after, registry_after = snapshot(self)
        changed = sorted(p for p in set(files_before) | set(files_after) if files_before.get(p) != files_after.get(p))
        self.test.assertEqual(changed, [], "drive_c is as before the run")
        self.test.assertEqual(registry_after, registry_before, "HKLM\\Software is as before the run")

    def check_complete(self):
        base = self.base()
        for _, dest in ROWS:
            with open(os.path.join(base, dest), "rb") as f, open(os.path.join(ORIGINALS, dest), "rb") as o:
                self.test.assertEqual(f.read(), o.read(), dest)
            self.test.assertFalse(read_only(os.path.join(base, dest)), dest)
        self.test.assertEqual(spare_files(base), [])
        self.test.assertEqual(payload_folders(self), [])


class FromTheCdAgain(unittest.TestCase):
    def test_installed_twice_from_the_cd_then_cancelled_over_it(self):
        if os.geteuid() != 0:
            self.skipTest("SKIPPED: mapping the CD image read-only needs root")
        with Again(self, cd=True) as s:
            s.complete()
            base = s.base()
            # The medium's files are read-only on the CD; the placed ones are not.
            self.assertTrue(read_only(os.path.join(s.prefix, "dosdevices", "d:", "text01.tx_")))
            s.check_complete()
            inodes = [os.stat(os.path.join(base, dest)).st_ino for _, dest in ROWS]

            s.again()
            s.complete()
            s.check_complete()
            replaced = [row for row, (_, dest) in enumerate(ROWS)
                        if os.stat(os.path.join(base, dest)).st_ino != inodes[row]]
            self.assertEqual(replaced, list(range(24)), "every row was replaced")

            before = snapshot(s)
            s.again()
            s.cancel_at(10)
            s.check_unchanged(before)


class OverAnEarlierInstallation(unittest.TestCase):
    """An earlier installation, made by the setup and then marked; a second run that does not
    complete leaves drive_c and the registry as they were, byte for byte."""

    def over_earlier(self, end):
        with Again(self) as s:
            s.complete()
            s.mark_earlier_installation()
            before = snapshot(s)
            s.again()
            end(s)
            s.check_unchanged(before)
            self.assertIn("Progdir", s.reg_query(UNINSTALL_KEY))

    def test_cancelled_at_row_3(self):
        self.over_earlier(lambda s: s.cancel_at(3))

    def test_cancelled_at_row_12(self):
        self.over_earlier(lambda s: s.cancel_at(12))

    def test_cancelled_at_row_22(self):
        self.over_earlier(lambda s: s.cancel_at(22))

    def test_the_earlier_program_running_is_named_before_anything_changes(self):
        self.over_earlier(lambda s: s.refused_while_held(16))

    def test_on_the_95_family_cancelled_then_completed(self):
        # The 95 family has no replacing rename: the new file takes a name its backup freed.
        with Again(self) as s:
            s.complete()
            s.mark_earlier_installation()
            s.set_windows_version("win98")
            before = snapshot(s)
            s.again()
            s.cancel_at(16)
            s.check_unchanged(before)
            s.again()
            s.complete()
            s.check_complete()

    def test_completed_it_replaces_every_file_and_keeps_no_backup(self):
        with Again(self) as s:
            s.complete()
            s.mark_earlier_installation()
            s.again()
            s.complete()
            s.check_complete()
            s.check_installed(self, SHORTCUT_DIR)


class SpareNames(unittest.TestCase):
    def test_every_run_keeps_the_earlier_files_under_names_of_its_own(self):
        # Two runs over the same installation, each up to the shortcut page (the earlier files
        # then all wait aside) and cancelled there: no backup name of the one is the other's,
        # so that nobody can tell a run's names from an earlier run.
        with Again(self) as s:
            s.complete()
            names = []
            for _ in range(2):
                s.again()
                page = s.to_copy_page()
                if s.button_text(page) != "Finnish":
                    page = s.next_page("Finnish", timeout=60)
                spares = spare_files(s.base())
                self.assertEqual(len(spares), len(ROWS), spares)
                names.append(set(spares))
                s.click(page.hwnd, IDCANCEL)
                s.answer_message_box(IDYES, caption="Confirmation")
                s.answer_message_box(IDOK, caption="Setup canceled")
                self.assertEqual(s.wait_exit(), 5)
                self.assertEqual(spare_files(s.base()), [])
            self.assertEqual(sorted(names[0] & names[1]), [], "names drawn by both runs")


class AfterAnEndedRun(unittest.TestCase):
    """Runs from the CD ended from outside during the copy leave spare files in the installation
    and the setup's folder in the temporary directory; the next run clears them."""

    def ended_runs(self, s, rows):
        s.complete()
        s.mark_earlier_installation()
        before = snapshot(s)
        for row in rows:
            s.again()
            s.end_at(row)
        self.assertNotEqual(spare_files(s.base()), [], "the ended runs left spare files")
        self.assertNotEqual(payload_folders(s), [], "and the setup's temporary folder")
        return before

    def test_ended_at_three_rows_then_cancelled_the_machine_is_as_before_the_first(self):
        if os.geteuid() != 0:
            self.skipTest("SKIPPED: mapping the CD image read-only needs root")
        with Again(self, cd=True) as s:
            before = self.ended_runs(s, [5, 14, 20])
            s.again()
            s.cancel_at(8)
            s.check_unchanged(before)

    def test_ended_then_completed_nothing_is_left_behind(self):
        if os.geteuid() != 0:
            self.skipTest("SKIPPED: mapping the CD image read-only needs root")
        with Again(self, cd=True) as s:
            self.ended_runs(s, [16])
            s.again()
            s.complete()
            s.check_complete()


if __name__ == "__main__":
    unittest.main()
