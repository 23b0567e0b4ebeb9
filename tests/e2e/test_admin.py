# What an administrator meets: the options, the silent run without any window, the exit code read
# from the process and the log that says why. Each scenario in its own fresh prefix.
import os
import re
import time
import unittest
import zlib

from harness import IDCANCEL, IDNO, IDOK, IDYES, Session
from harness import NAME, PROPOSED_DIR, UNINSTALL_KEY, LINK_NAME, PRODUCT
from test_copy import CHECKS, ROWS, damage_payload, mount_tmpfs, read
from test_shortcut import COMMON_PROGRAMS, Installing

APP_PATHS = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths"
DEFAULT_DIR = PROPOSED_DIR
SHORTCUT_DIR = COMMON_PROGRAMS + "\\" + NAME
# A version newer than this setup's: its last number ten more.
NEWER_VERSION = ".".join(PRODUCT["version"].split(".")[:-1] + [str(int(PRODUCT["version"].split(".")[-1]) + 10)])
LOG = "C:\\Temp\\quelt.log"
IDC_DIRECTORY, IDC_SHORTCUT_DIR = 101, 101
WM_COMMAND, EXIT_COMMAND = 0x0111, 300
LOG_LINE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*)$")

# The exit codes of the README's table.
INSTALLED, NOT_STARTED, CANCELLED_BEFORE, REFUSED, COPY_FAILED, CANCELLED_COPY, INSTALLED_PARTLY = range(7)


class Admin(Installing):
    """A session with the medium on D: and C:\\Temp made; SETUP.EXE is started by the scenario."""

    def open(self):
        Session.open(self)
        self.medium()
        os.makedirs(self.unix_path("C:\\Temp"), exist_ok=True)
        if self.prepare:
            self.prepare(self)

    def run_silent(self, arguments, timeout=180):
        """Starts SETUP.EXE with arguments and polls its visible top-level windows until it ends.
        Returns the exit code and every window seen."""
        self.start_setup(arguments)
        seen = []
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            seen.extend(w for w in self.windows() if w not in seen)
            if self.wait_exit(0) is not None:
                return self.exit_code, seen
            time.sleep(0.05)
        return None, seen

    def log_events(self, path=LOG):
        """The events of the log, without their times; every line must carry one."""
        with open(self.unix_path(path), "rb") as f:
            text = f.read().decode("cp1252")
        assert text.endswith("\r\n"), text[-200:]
        events = []
        for line in text[:-2].split("\r\n"):
            match = LOG_LINE.match(line)
            assert match, line
            events.append(match.group(1))
        return events

    def check_rows(self, test, directory):
        base = self.unix_path(directory)
        for row, (_, dest) in enumerate(ROWS):
            data = read(os.path.join(base, dest))
            test.assertEqual((len(data), zlib.crc32(data)), CHECKS[row], dest)
        test.assertEqual([n for f, _, names in os.walk(base) for n in names if n.lower().startswith("~qs")], [])

    def machine(self):
        """drive_c's folders and files and the product's registry entry, to tell that nothing changed."""
        drive_c = os.path.join(self.prefix, "drive_c")
        tree = sorted(os.path.relpath(os.path.join(folder, n), drive_c) for folder, dirs, names in os.walk(drive_c)
                      for n in dirs + names if not n.lower().endswith(".log") and "\\temp" not in folder.lower())
        tree = [p for p in tree if not p.startswith("users" + os.sep)]
        return tree, self.reg_query(UNINSTALL_KEY)


def log_says(test, events, *parts):
    for part in parts:
        test.assertTrue(any(part in e for e in events), "the log says %r:\n%s" % (part, "\n".join(events)))


class Silent(unittest.TestCase):
    def test_a_silent_run_installs_everything_without_a_window_and_logs_each_row(self):
        with Admin(self) as s:
            code, seen = s.run_silent("/S /LOG=%s" % LOG)
            self.assertEqual(code, INSTALLED)
            self.assertEqual(seen, [], "no window of the process was ever visible")
            s.install_dir = DEFAULT_DIR
            s.check_rows(self, DEFAULT_DIR)
            s.check_installed(self, SHORTCUT_DIR)
            events = s.log_events()
            self.assertTrue(events[0].startswith(NAME + " Setup "), events[0])
            log_says(self, events, "Options: /S /LOG=", "Source directory: D:\\",
                     "Destination: %s (proposed)" % DEFAULT_DIR, "Registry value Progdir = " + DEFAULT_DIR,
                     "Link %s\\%s to %s\\quelt.exe: written" % (SHORTCUT_DIR, LINK_NAME, DEFAULT_DIR))
            placed = [e for e in events if e.startswith("Placed ")]
            self.assertEqual(len(placed), 24)
            size, crc = CHECKS[16]
            self.assertIn("Placed %s\\quelt.exe (%d bytes, CRC-32 %08x)" % (DEFAULT_DIR, size, crc), placed)
            self.assertEqual(events[-1], "The run ends: installed; exit code 0")

    def test_a_new_parent_of_the_option_directory_is_made_and_a_second_run_keeps_that_folder(self):
        target = "C:\\Apps\\New parent\\Quelt"
        with Admin(self) as s:
            code, seen = s.run_silent('/s "/D=%s" /G=Tools' % target)
            self.assertEqual((code, seen), (INSTALLED, []))
            s.install_dir = target
            s.check_rows(self, target)
            s.check_installed(self, COMMON_PROGRAMS + "\\Tools")
            # Again, silently: the earlier installation's folder, not the proposed one.
            with open(os.path.join(s.unix_path(target), "quelt.exe"), "wb") as f:
                f.write(b"changed")
            code, seen = s.run_silent("/S /LOG=%s" % LOG)
            self.assertEqual((code, seen), (INSTALLED, []))
            s.check_rows(self, target)
            self.assertFalse(os.path.exists(s.unix_path(DEFAULT_DIR)))
            log_says(self, s.log_events(), "Destination: %s (the earlier installation)" % target,
                     "Kept the earlier %s\\quelt.exe as " % target)

    def test_refusals_before_anything_changes_have_code_3_and_the_log_says_why(self):
        cases = [
            ("/D=C:\\" + "\\".join(["a" * 60] * 5), "Destination refused: The installation directory is too long"),
            ("/D=Quelt", "Destination refused: Type the whole path of the folder"),
            ("/D=C:\\Apps\\C?n", "Destination refused: A folder name may not be"),
            ('"/G=C:\\No such folder\\Quelt"', "Start Menu folder refused: The folder C:\\No such folder does not exist"),
        ]
        with Admin(self) as s:
            before = s.machine()
            for option, why in cases:
                code, seen = s.run_silent("/S %s /LOG=%s" % (option, LOG))
                self.assertEqual((code, seen), (REFUSED, []), option)
                events = s.log_events()
                log_says(self, events, why)
                self.assertEqual(events[-1], "The run ends; exit code 3")
                os.unlink(s.unix_path(LOG))
                self.assertEqual(s.machine(), before, option)

    def test_a_full_drive_is_refused_with_code_3(self):
        folder = mount_tmpfs(self, "1024k")
        with Admin(self, prepare=lambda s: s.add_drive("t", folder)) as s:
            code, seen = s.run_silent("/S /D=T:\\Quelt /LOG=%s" % LOG)
            self.assertEqual((code, seen), (REFUSED, []))
            log_says(self, s.log_events(), "Destination refused: You do not have enough Free disk space")
            self.assertEqual(os.listdir(folder), [])

    def test_a_file_in_use_is_refused_with_code_3_before_anything_changes(self):
        with Admin(self) as s:
            code, _ = s.run_silent("/S")
            self.assertEqual(code, INSTALLED)
            exe = os.path.join(s.unix_path(DEFAULT_DIR), "quelt.exe")
            with open(exe, "wb") as f:
                f.write(b"an older quelt.exe")
            before = s.machine()
            rc, rows = s.driver.call("hold", DEFAULT_DIR + "\\quelt.exe")
            self.assertEqual(rc, 0, rows)
            code, seen = s.run_silent("/S /LOG=%s" % LOG)
            s.driver.call("release")
            self.assertEqual((code, seen), (REFUSED, []))
            self.assertEqual(read(exe), b"an older quelt.exe")
            self.assertEqual(s.machine(), before)
            events = s.log_events()
            log_says(self, events, "In use: %s\\quelt.exe" % DEFAULT_DIR,
                     "Refused: Setup cannot replace these files while they are in use. Close " + NAME)
            self.assertFalse(any(e.startswith("Placed ") for e in events))
            self.assertEqual(events[-1], "The run ends; exit code 3")

    def test_a_row_that_fails_its_check_ends_with_code_4_and_the_earlier_files_come_back(self):
        with Admin(self) as s:
            code, _ = s.run_silent("/S")
            self.assertEqual(code, INSTALLED)
            base = s.unix_path(DEFAULT_DIR)
            notes = os.path.join(base, "Notes.wri")
            with open(notes, "wb") as f:
                f.write(b"the user's notes")
            damage_payload(os.path.join(s.medium_dir, "SETUP.EXE"), 16, "garbled")
            before = s.machine()
            code, seen = s.run_silent("/S /LOG=%s" % LOG)
            self.assertEqual((code, seen), (COPY_FAILED, []))
            self.assertEqual(read(notes), b"the user's notes")
            self.assertEqual(s.machine(), before)
            events = s.log_events()
            log_says(self, events, "The copy failed: from ", "Rolling back", "Put back the earlier %s\\" % DEFAULT_DIR)
            self.assertEqual(events[-1], "The run ends: the copy failed and was rolled back; exit code 4")

    def test_a_newer_version_installed_is_refused_silently_and_asked_in_the_wizard(self):
        with Admin(self) as s:
            code, _ = s.run_silent("/S")
            self.assertEqual(code, INSTALLED)
            s.wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", NEWER_VERSION, "/f")
            exe = os.path.join(s.unix_path(DEFAULT_DIR), "quelt.exe")
            with open(exe, "wb") as f:
                f.write(b"the newer quelt.exe")
            before = s.machine()
            code, seen = s.run_silent("/S /LOG=%s" % LOG)
            self.assertEqual((code, seen), (REFUSED, []))
            self.assertEqual(s.machine(), before)
            log_says(self, s.log_events(),
                     "A newer version of %s (%s) is installed in %s." % (NAME, NEWER_VERSION, DEFAULT_DIR),
                     "Refused: a newer version is installed")

            s.start_setup("")
            s.key(s.next_page("I Agree").hwnd, "Enter")
            page = s.next_page("Next")
            s.key(page.hwnd, "Enter")
            box = s.wait_message_box(caption="Question", timeout=30)
            self.assertEqual(box.text, "A newer version of %s (%s) is installed in %s. This setup installs "
                                       "version %s.\nInstall the older version over it anyway?"
                             % (NAME, NEWER_VERSION, DEFAULT_DIR, PRODUCT["version"]))
            self.assertEqual(sorted(box.buttons), [IDYES, IDNO])
            self.assertEqual(s.focus(box.hwnd).id, IDNO, "No is the default")
            s.answer(box, IDNO)
            s.answer_message_box(IDOK, caption="Setup canceled")
            self.assertEqual(s.wait_exit(20), CANCELLED_BEFORE)
            self.assertEqual(read(exe), b"the newer quelt.exe")

    def test_a_kill_leaves_a_log_that_ends_at_the_last_row_placed(self):
        with Admin(self) as s:
            s.start_setup("/S /LOG=%s" % LOG)
            path = s.unix_path(LOG)
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline:
                if os.path.exists(path) and open(path, "rb").read().count(b"Placed ") >= 8:
                    break
                time.sleep(0.01)
            rc, rows = s.driver.call("kill")
            self.assertEqual(rc, 0, rows)
            events = s.log_events()
            placed = [e for e in events if e.startswith("Placed ")]
            self.assertTrue(8 <= len(placed) < 24, len(placed))
            self.assertTrue(events[-1].startswith("Placed ") or events[-1].startswith("Kept "), events[-1])
            # The last row the log names is on the disk whole.
            last = placed[-1][len("Placed "):].split(" (")[0]
            data = read(s.unix_path(last))
            row = [r for r, (_, dest) in enumerate(ROWS) if last.endswith(dest.replace("/", "\\"))][0]
            self.assertEqual((len(data), zlib.crc32(data)), CHECKS[row])


class Options(unittest.TestCase):
    def test_a_bad_option_is_named_with_the_list_and_a_silent_one_ends_without_a_window(self):
        with Admin(self) as s:
            s.start_setup("/D=C:\\Apps\\Quelt /Silent")
            box = s.wait_message_box(timeout=30)
            self.assertEqual(box.caption, "Setup")
            self.assertTrue(box.text.startswith("Setup does not know the option /Silent.\n\nSetup options:\n/S\t"),
                            box.text)
            for listed in ("\n/D=directory\t", "\n/G=folder\t", "\n/LOG=file\t", "\n/?\t"):
                self.assertIn(listed, box.text)
            s.answer(box, IDOK)
            self.assertEqual(s.wait_exit(20), NOT_STARTED)

            code, seen = s.run_silent("/S /D= /LOG=%s" % LOG)
            self.assertEqual((code, seen), (NOT_STARTED, []))
            events = s.log_events()
            log_says(self, events, "Setup could not start: The option /D= has an empty value.")
            self.assertEqual(events[-1], "The run ends; exit code 1")
            self.assertFalse(os.path.exists(s.unix_path(DEFAULT_DIR)))

    def test_an_incomplete_medium_ends_a_silent_run_with_code_1_and_no_window(self):
        with Admin(self) as s:
            os.unlink(os.path.join(s.medium_dir, "text03.tx_"))
            code, seen = s.run_silent("/S /LOG=%s" % LOG)
            self.assertEqual((code, seen), (NOT_STARTED, []))
            events = s.log_events()
            log_says(self, events, "A file of the setup medium is missing: D:\\text03.tx_  Setup cannot continue.",
                     "Setup could not start: the source directory")
            self.assertEqual(events[-1], "The run ends; exit code 1")
            self.assertFalse(os.path.exists(s.unix_path(DEFAULT_DIR)))

    def test_the_question_mark_lists_the_options(self):
        with Admin(self) as s:
            s.start_setup("/?")
            box = s.wait_message_box(timeout=30)
            self.assertTrue(box.text.startswith("Setup options:\n/S\t"), box.text)
            s.answer(box, IDOK)
            self.assertEqual(s.wait_exit(20), INSTALLED)
            self.assertFalse(os.path.exists(s.unix_path(DEFAULT_DIR)))


class Wizard(unittest.TestCase):
    def test_the_wizard_takes_the_option_directory_as_typed_and_writes_the_log(self):
        target = "C:\\Apps\\Quelt"
        with Admin(self) as s:
            s.start_setup('/D="%s" /log=%s /G=Tools' % (target, LOG))
            page = s.to_shortcut_page()
            self.assertEqual(s.install_dir, target, "the destination page showed /D=")
            self.assertEqual(s.text(page.hwnd, IDC_SHORTCUT_DIR), COMMON_PROGRAMS + "\\Tools")
            s.finish_and_close(self, page, COMMON_PROGRAMS + "\\Tools")
            s.check_rows(self, target)
            s.check_installed(self, COMMON_PROGRAMS + "\\Tools")
            events = s.log_events()
            log_says(self, events, "Destination: %s (option /D=)" % target)
            self.assertEqual(events[-1], "The run ends: installed; exit code 0")

    def test_cancels_in_the_wizard_tell_before_from_after_the_copy(self):
        with Admin(self) as s:
            s.start_setup("/LOG=%s" % LOG)
            page = s.wait_page(timeout=60)
            s.click(page.hwnd, IDCANCEL)
            s.answer_message_box(IDYES, caption="Question")
            s.answer_message_box(IDOK, caption="Setup canceled")
            self.assertEqual(s.wait_exit(20), CANCELLED_BEFORE)
            self.assertEqual(s.log_events()[-1], "The run ends: cancelled; exit code 2")

            s.main, s.seen = None, []
            s.start_setup("/LOG=%s" % LOG)
            page = s.to_shortcut_page()
            s.click(page.hwnd, IDCANCEL)
            s.answer_message_box(IDYES, caption="Confirmation")
            s.answer_message_box(IDOK, caption="Setup canceled")
            self.assertEqual(s.wait_exit(20), CANCELLED_COPY)
            self.assertFalse(os.path.exists(s.unix_path(DEFAULT_DIR)))
            events = s.log_events()
            log_says(self, events, "Rolling back")
            self.assertEqual(events[-1], "The run ends: cancelled; exit code 5")

    def test_a_registry_entry_that_cannot_be_written_installs_with_code_6(self):
        def machine_without_app_paths(s):
            s.wine("reg", "delete", APP_PATHS, "/f")

        with Admin(self, prepare=machine_without_app_paths) as s:
            code, seen = s.run_silent("/S /LOG=%s" % LOG)
            self.assertEqual((code, seen), (INSTALLED_PARTLY, []))
            s.check_rows(self, DEFAULT_DIR)
            self.assertEqual(sorted(os.listdir(s.unix_path(SHORTCUT_DIR))),
                             sorted([LINK_NAME, "Readme.lnk", "Uninstall.lnk"]))
            events = s.log_events()
            log_says(self, events, "Part of the installation failed: The program files are installed, but Setup could "
                                   "not create: - the application path entry in the registry")
            self.assertEqual(events[-1], "The run ends: installed, but a part failed; exit code 6")

    def test_another_programs_entry_at_a_link_name_refuses_a_silent_run(self):
        def block_a_link(s):
            os.makedirs(os.path.join(s.unix_path(SHORTCUT_DIR), "Readme.lnk"))

        with Admin(self, prepare=block_a_link) as s:
            before = s.machine()
            code, seen = s.run_silent("/S /LOG=%s" % LOG)
            self.assertEqual((code, seen), (REFUSED, []))
            self.assertEqual(s.machine(), before)
            events = s.log_events()
            log_says(self, events, "Readme.lnk", "Refused before anything changed: the Start Menu folder")
            self.assertEqual(events[-1], "The run ends; exit code 3")

    def test_the_main_window_closed_during_the_copy_rolls_back_with_code_5(self):
        with Admin(self) as s:
            s.start_setup("/LOG=%s" % LOG)
            s.key(s.next_page("I Agree").hwnd, "Enter")
            s.key(s.next_page("Next").hwnd, "Enter")
            s.wait_page(timeout=30, exclude=s.seen)  # the copy page (or, on a quick machine, the shortcut page)
            s.post(s.main.hwnd, WM_COMMAND, EXIT_COMMAND, 0)
            self.assertEqual(s.wait_exit(30), CANCELLED_COPY)
            self.assertFalse(os.path.exists(s.unix_path(DEFAULT_DIR)), "what the run made is gone")
            events = s.log_events()
            log_says(self, events, "The main window was closed during the run", "Rolling back")
            self.assertEqual(events[-1], "The run ends: ended from outside; exit code 5")


class UnwritableLog(unittest.TestCase):
    def test_a_log_that_cannot_be_written_stops_nothing(self):
        with Admin(self) as s:
            code, seen = s.run_silent('"/LOG=C:\\No such folder\\quelt.log" /S')
            self.assertEqual((code, seen), (INSTALLED, []))
            s.check_rows(self, DEFAULT_DIR)

            s.start_setup("/LOG=C:\\Missing\\quelt.log")
            box = s.wait_message_box(timeout=30)
            self.assertEqual((box.caption, box.text), (
                "Setup", "The log file C:\\Missing\\quelt.log cannot be written. Setup goes on without a log."))
            s.answer(box, IDOK)
            s.next_page("I Agree")
            self.assertFalse(os.path.exists(s.unix_path("C:\\Missing")))
