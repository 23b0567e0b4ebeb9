# The sample product from beginning to end, as a user meets it: installing from the CD image,
# starting Quelt through its shortcut, removing it through the command Add/Remove Programs runs,
# quietly or with the user's own file in the way, and installing a second time. The uninstaller's
# hostile and interrupted cases are in test_uninstall.py.
import glob
import os
import subprocess
import sys
import time
import unittest
import zlib

from harness import DIST, IDOK, IDYES, IS_SAMPLE_PRODUCT, NOT_THE_SAMPLE, E2EError, Session
from harness import NAME, PROPOSED_DIR, UNINSTALL_KEY, APP_PATH_KEY, LINK_NAME
from test_shortcut import COMMON_PROGRAMS, Installing, lnkinfo

# The medium's CD image, named after the product (quelt.iso for the sample).
ISO = (glob.glob(os.path.join(DIST, "*.iso")) or [os.path.join(DIST, "quelt.iso")])[0]
DRIVE_CDROM = 5
ID_DIRECTORY, ID_NOTES = 101, 102
FOLDER_NAME = 105
SHORTCUT_DIR = COMMON_PROGRAMS + "\\" + NAME
# What the setup leaves by design: on a medium that cannot be written, the payload files of
# rows 10 and 11 stay in the user's temporary directory.
LEFT_BY_DESIGN = ("text11.tx_", "text12.tx_")


def note(text):
    """A line in the scenario's log that a reader of the run should see."""
    sys.stderr.write("NOTE: %s\n" % text)
    sys.stderr.flush()


def wait_for(condition, timeout=60, step=0.2):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


def split_command(command):
    """The program and the arguments of a registered command line."""
    if command.startswith('"'):
        end = command.index('"', 1)
        return command[1:end], command[end + 1:].strip()
    exe, _, rest = command.partition(" ")
    return exe, rest.strip()


def run(*command):
    return subprocess.run(list(command), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def open_and_close_notes(test, session, window):
    """The Quelt window's button opens the notes with the shell, in a program of their own: the
    notes' window comes up, and is closed again."""
    session.click(window.hwnd, ID_NOTES)

    def notes_window():
        rows = session.driver.call("windows", "--any")[1]
        return [int(r[1], 16) for r in rows if r[0] == "window" and "Notes.wri" in r[3]]

    notes = wait_for(notes_window, timeout=30)
    test.assertTrue(notes, "a window on the notes opens")
    session.close_window(notes[0])


class Product(Installing):
    """An installation session that can also map the CD image as a CD-ROM drive D:, take the
    machine's state, start the installed programs and run the registered uninstall commands."""

    def __init__(self, test, cd=False, snapshot=False):
        super().__init__(test)
        self.test, self.cd, self.take_snapshot = test, cd, snapshot
        self.before = None

    def open(self):
        Session.open(self)
        root = self.map_cd() if self.cd else self.medium()
        if self.take_snapshot:
            self.before = self.state()
        self.start_setup(root, exe=root + "SETUP.EXE")

    def map_cd(self):
        """D: is the CD image, of type CD-ROM. The drive type is set while Wine runs; mapping the
        drive then restarts Wine, so its mount manager starts with both."""
        self.wine("reg", "add", "HKLM\\Software\\Wine\\Drives", "/v", "d:", "/d", "cdrom", "/f")
        folder = os.path.join(self.dir, "cdrom")
        os.makedirs(folder)
        done = run("mount", "-o", "loop,ro", ISO, folder)
        if done.returncode == 0:
            self.test.addCleanup(run, "umount", folder)
            note("the CD image is loop-mounted read-only on %s" % folder)
        else:
            note("the CD image cannot be mounted here (%s): its files are extracted with xorriso and the "
                 "folder is mapped read-only" % done.stdout.decode(errors="replace").strip().splitlines()[0])
            files = os.path.join(self.dir, "cdrom-files")
            extracted = run("xorriso", "-osirrox", "on", "-indev", ISO, "-extract", "/", files)
            if extracted.returncode != 0:
                raise E2EError("xorriso could not extract the image: %s" % extracted.stdout.decode(errors="replace"))
            for command in (["mount", "--bind", files, folder], ["mount", "-o", "remount,bind,ro", folder]):
                done = run(*command)
                if done.returncode != 0:
                    run("umount", folder)
                    self.test.skipTest("SKIPPED: neither a loop mount nor a read-only bind mount is permitted "
                                       "here: %s" % done.stdout.decode(errors="replace").strip())
            self.test.addCleanup(run, "umount", folder)
        return self.add_drive("d", folder)

    def state(self):
        """drive_c as paths and sizes, and HKLM\\Software as `wine reg export` writes it."""
        files = {}
        drive_c = os.path.join(self.prefix, "drive_c")
        for folder, dirs, names in os.walk(drive_c):
            relative = os.path.relpath(folder, drive_c)
            for d in dirs:
                files[os.path.join(relative, d) + "/"] = None
            for n in names:
                path = os.path.join(folder, n)
                files[os.path.join(relative, n)] = None if os.path.islink(path) else os.lstat(path).st_size
        export = os.path.join(self.dir, "software.reg")
        self.wine("reg", "export", "HKLM\\Software", "Z:" + export.replace("/", "\\"), "/y")
        with open(export, "rb") as f:
            registry = f.read().decode("utf-16", "replace").replace("\r", "").split("\n")
        os.unlink(export)
        return files, registry

    def start_program(self, exe, arguments=""):
        """Starts an installed program as the user would; later driver calls follow it."""
        return self.start_setup(arguments, exe=exe)

    def uninstall_key(self):
        return self.reg_query(UNINSTALL_KEY)

    def follow_copy(self, pid):
        """The uninstaller's copy in the temporary directory, after the first process ended; None
        when it has ended already."""
        rc, rows = self.driver.call("attach", "removeapp-%d.exe" % pid, "--timeout", 2, wait=30)
        return rows[0][1] if rc == 0 else None

    def uninstall(self, quiet=False):
        """Runs the registered (quiet) uninstall command; returns the question's text and the closing
        message's text (None when quiet)."""
        command = self.uninstall_key()["QuietUninstallString" if quiet else "UninstallString"][1]
        exe, arguments = split_command(command)
        pid = self.start_program(exe, arguments)
        question = None
        if not quiet:
            box = self.wait_message_box(timeout=30)
            question = (box.caption, box.text, box.buttons)
            self.answer(box, IDYES)
        if self.wait_exit(30) is None:
            raise E2EError("the uninstaller did not end")
        closing = None
        if self.follow_copy(pid) is not None:
            if not quiet:
                box = self.wait_message_box(timeout=60)
                closing = box.text
                self.answer(box, IDOK)
            if self.wait_exit(60) is None:
                raise E2EError("the uninstaller's copy did not end")
        return question, closing

    def install_into_existing(self, page):
        """Enter on the destination page while its folder is there already: Yes to the question, then
        through the copy to the shortcut page, finished."""
        self.key(page.hwnd, "Enter")
        box = self.wait_message_box(timeout=20)
        self.test.assertIn("allready exsist", box.text)
        self.answer(box, IDYES)
        self.finish_and_close(self.test, self.wait_finnish(), SHORTCUT_DIR)

    def wait_finnish(self):
        """After Next on the destination page: the copy page, then the shortcut page."""
        page = self.wait_page(timeout=20, exclude=self.seen)
        self.seen.append(page)
        if self.button_text(page) != "Finnish":
            page = self.next_page("Finnish", timeout=60)
        return page

    def restart(self):
        """The next restart of the machine: Wine carries out the deletions left for it."""
        self.wine("wineboot", "-r", timeout=120)

    def check_removed(self, test, install_dir):
        test.assertFalse(os.path.exists(self.unix_path(SHORTCUT_DIR)), "the shortcut folder goes")
        test.assertEqual(self.uninstall_key(), {})
        test.assertEqual(self.reg_query(APP_PATH_KEY), {})
        listed = [line.split("|||")[-1] for line in self.wine("uninstaller", "--list").splitlines()]
        test.assertNotIn(NAME, listed)


def record_entries(session):
    """The uninstall entry's record of paths as (kind, path, other) rows: "folder" (other None),
    "link" (other its target), "file" (other its size and CRC-32); [] without a whole record."""
    value = session.uninstall_key().get("Record")
    if not value or value[0] != "REG_BINARY":
        return []
    data = bytes.fromhex(value[1])
    if len(data) < 10 or data[:4] != b"QREC" or zlib.crc32(data[:-4]) != int.from_bytes(data[-4:], "little"):
        return []
    count, at, rows = int.from_bytes(data[4:6], "little"), 6, []
    for _ in range(count):
        length = int.from_bytes(data[at:at + 2], "little")
        entry, at = data[at + 2:at + 2 + length], at + 2 + length
        kind, fields, cursor = entry[0], [], 1
        while cursor < len(entry) - 4 and len(fields) < (2 if kind in (4, 6) else 1):
            size = int.from_bytes(entry[cursor:cursor + 2], "little")
            fields.append(entry[cursor + 2:cursor + 2 + size].decode("latin-1"))
            cursor += 2 + size
        numbers = entry[cursor:len(entry) - 4]
        if kind == 2:
            rows.append(("folder", fields[0], None))
        elif kind == 6:
            rows.append(("link", fields[0], fields[1]))
        elif kind == 5:
            rows.append(("file", fields[0], (int.from_bytes(numbers[:4], "little"), int.from_bytes(numbers[4:], "little"))))
    return rows


def differences(before, after):
    """What changed in drive_c and in the registry, apart from what the setup leaves by design."""
    files_before, reg_before = before
    files_after, reg_after = after
    changed = sorted(p for p in set(files_before) | set(files_after)
                     if files_before.get(p, "gone") != files_after.get(p, "gone")
                     and not (os.path.basename(os.path.dirname(p)) == "Temp"
                              and os.path.basename(p) in LEFT_BY_DESIGN))
    removed = sorted(set(reg_before) - set(reg_after))
    added = sorted(set(reg_after) - set(reg_before))
    return changed, removed, added


@unittest.skipUnless(IS_SAMPLE_PRODUCT, NOT_THE_SAMPLE)
class FromTheCd(unittest.TestCase):
    def test_install_from_the_cd_start_quelt_and_uninstall_leaves_the_machine_as_before(self):
        if os.geteuid() != 0:
            self.skipTest("SKIPPED: mapping the CD image read-only needs root")
        with Product(self, cd=True, snapshot=True) as s:
            rc, rows = s.driver.call("drives")
            self.assertIn(["drive", "D:\\", str(DRIVE_CDROM)], rows, "D: is a CD-ROM drive")
            page = s.to_shortcut_page()
            s.finish_and_close(self, page, SHORTCUT_DIR)
            s.check_installed(self, SHORTCUT_DIR)
            self.assertEqual(s.install_dir, PROPOSED_DIR)
            # The details Add/Remove Programs shows.
            entry = s.uninstall_key()
            self.assertEqual(entry["DisplayIcon"], ("REG_SZ", s.install_dir + "\\quelt.exe"))
            self.assertEqual(entry["InstallLocation"], ("REG_SZ", s.install_dir))
            self.assertEqual(entry["QuietUninstallString"], ("REG_SZ", '"%s\\removeapp.exe" /S' % s.install_dir))
            self.assertEqual(entry["NoModify"], ("REG_DWORD", "0x1"))
            installed = sum(os.path.getsize(os.path.join(folder, n))
                            for folder, _, names in os.walk(s.unix_path(s.install_dir)) for n in names)
            self.assertEqual(int(entry["EstimatedSize"][1], 16), (installed + 1023) // 1024)

            # Quelt through its shortcut's target: its window names the directory it runs from.
            target = lnkinfo(os.path.join(s.unix_path(SHORTCUT_DIR), LINK_NAME))["Local path"]
            s.start_program(target)
            window = s.wait_window("Quelt", "Quelt", timeout=30)
            self.assertEqual(s.text(window.hwnd, ID_DIRECTORY), s.install_dir)
            s.close_window(window.hwnd)
            self.assertEqual(s.wait_exit(20), 0)

            question, closing = s.uninstall()
            self.assertEqual(question, ("Remove " + NAME, "Remove " + NAME + " and all of its components?", [IDYES, 7]))
            self.assertEqual(closing, NAME + " was removed.")
            self.assertFalse(os.path.exists(s.unix_path(s.install_dir)))
            s.check_removed(self, s.install_dir)
            s.restart()
            changed, removed, added = differences(s.before, s.state())
            self.assertEqual((changed, removed, added), ([], [], []))


@unittest.skipUnless(IS_SAMPLE_PRODUCT, NOT_THE_SAMPLE)
class Uninstalling(unittest.TestCase):
    def test_a_file_of_the_users_own_stays_with_its_folder_and_everything_else_goes(self):
        with Product(self) as s:
            page = s.to_shortcut_page()
            s.finish_and_close(self, page, SHORTCUT_DIR)
            # Quelt's button opens the notes with the shell, in a program of their own.
            s.start_program(s.install_dir + "\\quelt.exe")
            window = s.wait_window("Quelt", "Quelt", timeout=30)
            open_and_close_notes(self, s, window)
            s.close_window(window.hwnd)
            self.assertEqual(s.wait_exit(20), 0)
            own = os.path.join(s.unix_path(s.install_dir), "my notes.txt")
            with open(own, "w") as f:
                f.write("mine\n")
            question, closing = s.uninstall()
            self.assertEqual(question[1], "Remove " + NAME + " and all of its components?")
            self.assertEqual(closing, "These parts of %s could not be removed:\n%s (it holds files that %s "
                                      "did not install)" % (NAME, s.install_dir, NAME))
            self.assertEqual(os.listdir(s.unix_path(s.install_dir)), ["my notes.txt"])
            s.check_removed(self, s.install_dir)

    def test_the_quiet_uninstall_shows_no_window_and_the_list_forgets_quelt(self):
        with Product(self) as s:
            page = s.to_shortcut_page()
            s.finish_and_close(self, page, SHORTCUT_DIR)
            self.assertIn(NAME, [line.split("|||")[-1] for line in s.wine("uninstaller", "--list").splitlines()])
            shown = set(w.hwnd for w in s.windows())
            command = s.uninstall_key()["QuietUninstallString"][1]
            exe, arguments = split_command(command)
            self.assertEqual(arguments, "/S")
            pid = s.start_program(exe, arguments)
            new_windows = []

            def ended():
                rc, rows = s.driver.call("windows", "--any")
                new_windows.extend(r for r in rows if r[0] == "window" and int(r[1], 16) not in shown)
                return s.wait_exit(1) is not None

            self.assertTrue(wait_for(ended, timeout=90), "the quiet uninstall ends")
            self.assertEqual(s.exit_code, 0, "exit code 0: the product is gone")
            self.assertEqual(s.follow_copy(pid), None, "quietly the removal runs in place")
            self.assertEqual(new_windows, [], "no window appears")
            s.check_removed(self, s.install_dir)
            # The running uninstaller's own file and its folder go at the next restart.
            self.assertEqual(os.listdir(s.unix_path(s.install_dir)), ["removeapp.exe"])
            s.restart()
            self.assertFalse(os.path.exists(s.unix_path(s.install_dir)))


class InstallingAgain(unittest.TestCase):
    def test_a_second_installation_proposes_the_earlier_directory_and_replaces_its_files(self):
        with Product(self) as s:
            page = s.next_page("I Agree")
            s.key(page.hwnd, "Enter")
            page = s.next_page("Next")
            s.click(page.hwnd, 100)
            browser = s.wait_window("#32770", "Setup - directory", owner=page.hwnd)
            s.set_text(browser.hwnd, FOLDER_NAME, "Quelt 1")
            s.click(browser.hwnd, IDOK)
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            self.assertTrue(wait_for(lambda: s.text(page.hwnd, ID_DIRECTORY) == "C:\\Program files\\Quelt 1", 10))
            s.install_dir = "C:\\Program files\\Quelt 1"
            s.key(page.hwnd, "Enter")
            page = s.wait_finnish()
            s.finish_and_close(self, page, SHORTCUT_DIR)
            notes = os.path.join(s.unix_path(s.install_dir), "notes.wri")
            with open(notes, "rb") as f:
                original = f.read()
            with open(notes, "wb") as f:
                f.write(b"changed by the user")

            # The second run: the earlier directory is proposed, and Next asks about the existing one.
            s.main, s.seen = None, []
            s.start_setup("D:\\")
            page = s.next_page("I Agree")
            s.key(page.hwnd, "Enter")
            page = s.next_page("Next")
            self.assertEqual(s.text(page.hwnd, ID_DIRECTORY), "C:\\Program files\\Quelt 1")
            s.install_into_existing(page)
            with open(notes, "rb") as f:
                self.assertEqual(f.read(), original, "the second installation replaced the file")
            self.assertFalse(os.path.exists(s.unix_path(PROPOSED_DIR)))
            self.assertEqual(s.uninstall_key()["Progdir"], ("REG_SZ", "C:\\Program files\\Quelt 1"))
            # The second run made no folder, but those the first made are still the product's.
            folders = [path for kind, path, _ in record_entries(s) if kind == "folder"]
            self.assertEqual(sorted(folders), sorted(["C:\\Program files\\Quelt 1", "C:\\Program files\\Quelt 1\\pages",
                                                      "C:\\Program files\\Quelt 1\\audio", SHORTCUT_DIR]))


if __name__ == "__main__":
    unittest.main()
