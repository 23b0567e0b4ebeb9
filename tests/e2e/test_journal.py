# The written record of every run, as a user and an attacker meet it: SETUP.EXE ended from outside
# at any point, then cancelled (the machine is as before the ended run) or completed and removed
# with the uninstaller (the machine is as before anything was installed); files of backup form
# that no journal names; two Start Menu folders; typed parents; a damaged record; a setup and an
# uninstaller at once. drive_c and HKLM\Software are compared with snapshots.
import os
import unittest

from harness import IDOK, IDRETRY, IDYES, hx
from harness import NAME, JOURNAL_KEY, LINK_NAME
from test_product import APP_PATH_KEY, SHORTCUT_DIR, UNINSTALL_KEY, differences, record_entries, split_command
from test_reinstall import INSTALL_DIR, LINES, ROWS, Again, snapshot, spare_files
from test_shortcut import IDC_SHORTCUT_DIR

SHORTCUT_CANCEL = "Cancel creating the shortcuts?\nAll installed files will be removed."
BUSY_SETUP = "Another setup of " + NAME + " or its uninstaller is running. Close it, then start this setup again."
TOO_MANY_PARENTS = ("Setup cannot make more than 16 folders above the installation directory. "
                    "Choose a directory below a folder that exists.")
EXIT_PARTS_LEFT, EXIT_CANCELLED = 3, 4
# The setup's exit codes: another setup running, and a run cancelled after the copy began.
SETUP_NOT_STARTED, SETUP_CANCELLED_COPY = 1, 5
# Where a run is ended: while the copy page shows a row, while it writes the files to the disk
# (or just after, when that is quicker than the look), on the shortcut page, or after "Finnish"
# while it writes the uninstall entry (before the links).
END_POINTS = (0, 5, 16, 23, "flush", "shortcut page", "registration")
# The uninstall entry below HKEY_LOCAL_MACHINE, and the name an earlier installation's entry is
# given here, so that the entry a roll-back puts back is seen to be the earlier one.
UNINSTALL_SUBKEY = UNINSTALL_KEY.split("\\", 1)[1]
EARLIER_NAME = NAME + " (an earlier build)"


class Journaled(Again):
    def to_shortcut_page_of_run(self):
        page = self.to_copy_page()
        if self.button_text(page) != "Finnish":
            page = self.next_page("Finnish", timeout=60)
        return page

    def end(self, point):
        """Ends the run from outside, as the task list does."""
        if point == "shortcut page":
            self.to_shortcut_page_of_run()
            rc, rows = self.driver.call("kill")
            self.test.assertEqual(rc, 0, rows)
        elif point == "registration":
            # Ended the moment the entry names the product, before its other values and the links.
            page = self.to_shortcut_page_of_run()
            self.post_key(page.hwnd, "Enter")
            rc, rows = self.driver.call("killwhen", UNINSTALL_SUBKEY, "--value", "DisplayName", "--equals", NAME,
                                        "--timeout", "60", wait=90)
            self.test.assertEqual(rc, 0, rows)
        elif point == "flush":
            self.end_at(len(LINES))
        else:
            self.end_at(point)
        self.test.assertNotEqual(self.reg_query(JOURNAL_KEY), {}, "the ended run's journal is there")

    def cancel_on_shortcut_page(self):
        page = self.to_shortcut_page_of_run()
        self.click(page.hwnd, 2)
        box = self.wait_message_box(caption="Confirmation")
        self.test.assertEqual(box.text, SHORTCUT_CANCEL)
        self.answer(box, IDYES)
        closing = self.answer_message_box(IDOK, caption="Setup canceled")
        self.test.assertEqual(closing.text, "Program will exit")
        self.test.assertEqual(self.wait_exit(), SETUP_CANCELLED_COPY)

    def remove_and_restart(self):
        question, closing = self.uninstall()
        self.test.assertEqual(closing, NAME + " was removed.")
        self.restart()

    def check_as_before(self, before):
        self.test.assertEqual(differences(before, self.state()), ([], [], []))


def kill_case(earlier, point, then):
    def case(self):
        with Journaled(self) as s:
            fresh = s.state()
            if earlier:
                s.complete()
                s.mark_earlier_installation()
                if point == "registration":
                    s.wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayName", "/d", EARLIER_NAME, "/f")
                s.again()
            before = snapshot(s)
            s.end(point)
            s.again()
            if then == "cancelled":
                s.cancel_at(2)
                s.check_unchanged(before)
                self.assertEqual(s.reg_query(JOURNAL_KEY), {})
            else:
                s.complete()
                s.check_complete()
                self.assertEqual(s.reg_query(JOURNAL_KEY), {})
                s.remove_and_restart()
                s.check_as_before(fresh)
    return case


class EndedRuns(unittest.TestCase):
    """The kill matrix: on a fresh machine and over an earlier installation, SETUP.EXE ended at
    rows 0, 5, 16 and 23, in the flush, on the shortcut page and while "Finnish" writes the
    uninstall entry, then a cancelled or a completed run."""


for _earlier in (False, True):
    for _point in END_POINTS:
        for _then in ("cancelled", "completed"):
            _name = "test_%s_ended_at_%s_then_%s" % ("over_an_earlier_installation" if _earlier else "fresh",
                                                     str(_point).replace(" ", "_"), _then)
            setattr(EndedRuns, _name, kill_case(_earlier, _point, _then))


class PlantedBackups(unittest.TestCase):
    """Files of backup form that no journal names, one in each of the installation's three
    folders: a cancelled repair puts the earlier installation back and leaves them untouched."""

    def planted_then(self, cancel):
        with Journaled(self) as s:
            s.complete()
            s.mark_earlier_installation()
            base = s.base()
            for folder, name in (("", "~qs16abcdef.bak"), ("pages", "~qs03abcdef.bak"), ("audio", "~qs21abcdef.bak")):
                with open(os.path.join(base, folder, name), "wb") as f:
                    f.write(b"planted by someone who can create files here")
            before = snapshot(s)
            s.again()
            cancel(s)
            s.check_unchanged(before)

    def test_cancelled_at_row_3(self):
        self.planted_then(lambda s: s.cancel_at(3))

    def test_cancelled_at_row_16(self):
        self.planted_then(lambda s: s.cancel_at(16))

    def test_cancelled_on_the_shortcut_page(self):
        self.planted_then(lambda s: s.cancel_on_shortcut_page())


class RecordOfPaths(unittest.TestCase):
    def test_two_start_menu_folders_then_the_uninstaller_leaves_the_users_folder_and_no_link(self):
        with Journaled(self) as s:
            fresh = s.state()
            s.complete()
            users = "C:\\Quelt links of the user"
            os.makedirs(s.unix_path(users))
            s.again()
            page = s.to_shortcut_page_of_run()
            s.set_text(page.hwnd, IDC_SHORTCUT_DIR, users)
            s.finish_and_close(self, page, users)
            folders = [path for kind, path, _ in record_entries(s) if kind == "folder"]
            links = sorted(path for kind, path, _ in record_entries(s) if kind == "link")
            self.assertIn(SHORTCUT_DIR, folders)
            self.assertNotIn(users, folders, "a folder the product did not make is never in the record")
            self.assertEqual(links, sorted(folder + "\\" + name for folder in (SHORTCUT_DIR, users)
                                           for name in (LINK_NAME, "Readme.lnk", "Uninstall.lnk")))
            s.remove_and_restart()
            self.assertEqual(os.listdir(s.unix_path(users)), [], "the user's folder stays, empty")
            os.rmdir(s.unix_path(users))
            s.check_as_before(fresh)

    def test_typed_parents_beyond_the_records_bound_are_refused_and_those_within_leave_nothing(self):
        with Journaled(self) as s:
            fresh = s.state()
            page = s.next_page("I Agree")
            s.key(page.hwnd, "Enter")
            page = s.next_page("Next")
            s.set_text(page.hwnd, 101, "C:\\" + "\\".join("p%02d" % n for n in range(1, 21)) + "\\Quelt")
            s.key(page.hwnd, "Enter")
            box = s.wait_message_box(caption="Warning")
            self.assertEqual(box.text, TOO_MANY_PARENTS)
            s.answer(box, IDOK)
            self.assertFalse(os.path.exists(s.unix_path("C:\\p01")), "nothing is made")
            typed = "C:\\" + "\\".join("q%02d" % n for n in range(1, 17)) + "\\Quelt"
            s.set_text(page.hwnd, 101, typed)
            s.key(page.hwnd, "Enter")
            page = s.wait_page(timeout=20, exclude=s.seen)
            s.seen.append(page)
            if s.button_text(page) != "Finnish":
                page = s.next_page("Finnish", timeout=60)
            s.finish_and_close(self, page, SHORTCUT_DIR)
            folders = [path for kind, path, _ in record_entries(s) if kind == "folder"]
            self.assertEqual(len([f for f in folders if not f.startswith(typed)]), 16 + 1, folders)
            s.remove_and_restart()
            self.assertFalse(os.path.exists(s.unix_path("C:\\q01")), "no typed parent is left")
            s.check_as_before(fresh)

    def test_a_damaged_or_missing_record_keeps_every_file_and_the_entry(self):
        with Journaled(self) as s:
            s.complete()
            before = snapshot(s)
            for damage in (["/t", "REG_BINARY", "/d", "5152454300", "/f"], None):
                if damage:
                    s.wine("reg", "add", UNINSTALL_KEY, "/v", "Record", *damage)
                else:
                    s.wine("reg", "delete", UNINSTALL_KEY, "/v", "Record", "/f")
                s.start_setup("/S", exe=INSTALL_DIR + "\\removeapp.exe")
                self.assertEqual(s.wait_exit(90), EXIT_PARTS_LEFT)
                files_before, _ = before
                files_after, _ = snapshot(s)
                self.assertEqual(files_after, files_before, "nothing on disk changed")
                self.assertNotEqual(s.uninstall_key(), {})
                self.assertNotEqual(s.reg_query(APP_PATH_KEY), {})


class LinkedInstallation(unittest.TestCase):
    def test_an_installation_folder_that_is_a_link_keeps_everything_behind_it_and_the_entry(self):
        with Journaled(self) as s:
            s.complete()
            base = s.base()
            real = base + " behind the link"
            os.rename(base, real)
            os.symlink(real, base)
            before = snapshot(s)
            s.start_setup("/S", exe=INSTALL_DIR + "\\removeapp.exe")
            self.assertEqual(s.wait_exit(90), EXIT_PARTS_LEFT)
            behind = os.path.relpath(real, os.path.join(s.prefix, "drive_c")) + os.sep

            def installation(files):
                return {path: facts for path, facts in files.items() if path.startswith(behind)}
            files_before, _ = before
            files_after, _ = snapshot(s)
            self.assertEqual(len(installation(files_before)), 24 + 2, "the rows and two folders lie behind the link")
            self.assertEqual(installation(files_after), installation(files_before), "nothing behind the link is touched")
            # All or nothing: the Start Menu's links and their folder stay too, with the entry.
            self.assertEqual(files_after, files_before, "nothing on the disk changed")
            self.assertTrue(os.path.islink(base))
            self.assertTrue(os.path.isfile(os.path.join(real, "removeapp.exe")), "the uninstaller stays")
            self.assertNotEqual(s.uninstall_key(), {})
            self.assertNotEqual(s.reg_query(APP_PATH_KEY), {})


class InterruptedRemoval(unittest.TestCase):
    def test_an_uninstaller_ended_partway_is_finished_from_the_entry(self):
        with Journaled(self) as s:
            fresh = s.state()
            s.complete()
            exe, arguments = split_command(s.uninstall_key()["UninstallString"][1])
            # A file held open stops the removal at its files-in-use question, before anything
            # goes; the driver then watches for the first file of the list to go before it lets
            # the file go and answers Retry. It ends the uninstaller the moment that file is gone:
            # the other 23 are each measured before they go, so a loaded machine that lets the
            # driver run late still leaves it ended partway.
            held = INSTALL_DIR + "\\quelt.exe"
            rc, rows = s.driver.call("hold", held)
            self.assertEqual(rc, 0, rows)
            pid = s.start_program(exe, arguments)
            s.answer(s.wait_message_box(timeout=30), IDYES)
            s.wait_exit(30)
            self.assertIsNotNone(s.follow_copy(pid), "the removal runs in the uninstaller's copy")
            box = s.wait_message_box(timeout=60)
            self.assertTrue(box.text.endswith("\n" + held), box.text)
            first = INSTALL_DIR + "\\" + ROWS[0][1].replace("/", "\\")
            rc, rows = s.driver.call("killwhen", first, "--gone", "--release", "--answer", hx(box.hwnd),
                                     "--button", IDRETRY, "--timeout", "60", wait=90)
            self.assertEqual(rc, 0, rows)
            left = [dest for _, dest in ROWS if os.path.exists(os.path.join(s.base(), dest))]
            self.assertNotEqual(left, [], "ended partway")
            self.assertNotEqual(s.uninstall_key(), {}, "the entry stays while files remain")
            self.assertTrue(os.path.isfile(os.path.join(s.base(), "removeapp.exe")), "and so does its uninstaller")
            s.remove_and_restart()
            s.check_as_before(fresh)


class WhatCannotBeUndone(unittest.TestCase):
    def test_a_placed_file_held_at_the_cancel_is_named_once_and_the_next_run_takes_it_back(self):
        with Journaled(self) as s:
            fresh = s.state()
            page = s.to_copy_page()
            s.wait_row(page, 5)
            held = INSTALL_DIR + "\\pages\\text01.tx_"
            rc, rows = s.driver.call("hold", held)
            self.assertEqual(rc, 0, rows)
            s.click(page.hwnd, 2)
            s.answer(s.wait_message_box(caption="Question"), IDYES)
            warning = s.answer_message_box(IDOK, caption="Setup canceled")
            self.assertEqual(warning.text, "These installed files could not be removed:\n" + held)
            closing = s.answer_message_box(IDOK, caption="Setup canceled")
            self.assertEqual(closing.text, "Program will exit", "the warning comes once")
            self.assertEqual(s.wait_exit(), SETUP_CANCELLED_COPY)
            s.driver.call("release")
            self.assertNotEqual(s.reg_query(JOURNAL_KEY), {}, "what stays is still journaled")
            s.again()
            s.cancel_at(2)
            s.check_as_before(fresh)


class OneRunAtATime(unittest.TestCase):
    def test_the_uninstaller_and_a_second_setup_are_refused_while_a_setup_runs(self):
        with Journaled(self) as s:
            s.complete()
            s.mark_earlier_installation()
            s.again()
            # The copy is done and every earlier file waits under its backup name until "Finnish".
            s.to_shortcut_page_of_run()
            backups = spare_files(s.base())
            self.assertEqual(len(backups), 24)
            before = snapshot(s)
            s.start_setup("/S", exe=INSTALL_DIR + "\\removeapp.exe")
            self.assertEqual(s.wait_exit(60), EXIT_CANCELLED)
            s.start_setup("D:\\", exe="D:\\SETUP.EXE")
            box = s.wait_message_box(caption="Setup", timeout=60)
            self.assertEqual(box.text, BUSY_SETUP)
            s.answer(box, IDOK)
            self.assertEqual(s.wait_exit(30), SETUP_NOT_STARTED)
            # A silent one shows no box (it would hold the process open) and logs why.
            s.start_setup("/S /LOG=C:\\busy.log", exe="D:\\SETUP.EXE")
            self.assertEqual(s.wait_exit(60), SETUP_NOT_STARTED)
            with open(os.path.join(s.prefix, "drive_c", "busy.log"), encoding="latin-1") as log:
                self.assertIn("another setup of the product or its uninstaller runs", log.read())
            os.remove(os.path.join(s.prefix, "drive_c", "busy.log"))
            s.check_unchanged(before)
            self.assertEqual(spare_files(s.base()), backups, "nothing the running setup needs is lost")


if __name__ == "__main__":
    unittest.main()
