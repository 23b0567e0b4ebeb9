# The copy page as the user meets it: the 24 files placed one per tick under the progress bar,
# Cancel answered No and Yes, a file missing from the medium, a read-only medium, installing
# twice and a destination drive that fills up during the copy.
import hashlib
import os
import re
import shutil
import stat
import struct
import subprocess
import zlib
import tempfile
import time
import unittest

from harness import DIST, GEN, IDCANCEL, IDNO, IDOK, IDYES, PRODUCT, REQUIRED_KB, Session, hx
from harness import NAME, PROPOSED_DIR, PAYLOAD_FOLDER_PREFIX
IDRETRY = 4

ORIGINALS = os.path.join(GEN, "originals")
DEFAULT_DIR = PROPOSED_DIR
COPY_LINE, PROGRESS = 101, 214
QUESTION = "Are you sure you want to cancel the setup?\nAll installed files will be removed."
FAILURE = ("An error was ocured.\nYou can send me an email on: " + PRODUCT["support"] +
           "\nwith your error message for a instruction how to setup this progam")

# The manifest as the build measured it: source name on the medium, installed path below the
# installation directory, and the size and CRC-32 of the bytes the row places.
ROW_CHECKS = os.path.join(GEN, "row_checks.inc")


def _read_row_checks():
    rows, checks = [], []
    with open(ROW_CHECKS) as f:
        for line in f:
            m = re.match(r"\{(\d+)u, 0x([0-9A-F]{8})u\}, // (\d+) (\S+) \\(\S+)$", line.strip())
            if m:
                rows.append((m.group(4), m.group(5).replace("\\", "/")))
                checks.append((int(m.group(1)), int(m.group(2), 16)))
    assert len(rows) == 24, "row_checks.inc holds %d rows" % len(rows)
    return rows, checks


ROWS, CHECKS = _read_row_checks()


def line_of(row):
    return "FROM: %s  TO: \\%s" % (ROWS[row][0], ROWS[row][1].replace("/", "\\"))


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Copying(Session):
    """A session at the copy page: SETUP.EXE from its medium, agreed, Next on the destination."""

    def __init__(self, test, drive=None, prepare=None, medium_letter="d", directory=None, before_start=None,
                 fails_early=False):
        super().__init__(test.id())
        self.test = test
        # fails_early: the copy is expected to fail within its first rows, so its page may have
        # ended before a loaded machine lets the driver see it: the scenario waits for the failure.
        self.fails_early = fails_early
        self.drive = drive
        self.prepare = prepare
        self.medium_letter = medium_letter
        self.directory = directory
        self.before_start = before_start

    def prepare_prefix(self):
        # Drives exist before Wine starts, so that the drive list shows them.
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self.medium_root = self.medium(self.medium_letter)
        if self.prepare:
            self.medium_root = self.prepare(self) or self.medium_root

    def open(self):
        super().open()
        if self.before_start:
            self.before_start(self)
        self.start_setup(self.medium_root)
        agreement = self.wait_page()
        self.click(agreement.hwnd, IDOK)
        destination = self.wait_page(exclude=[agreement])
        if self.drive:
            self.choose_drive(destination, self.drive)
        if self.directory:
            self.browse_into(destination, *self.directory)
        self.click(destination.hwnd, IDOK)
        # An existing directory is confirmed after "Next", before the copy: the first window that
        # comes up is that question, the copy page, or (for a copy that fails early) its report.
        first = self.wait_new_window([self.main, agreement, destination], 30)
        box = self.message_box(timeout=1.0) if first is not None and first.title else None
        if box is not None and box.text.startswith("Directory allready exsist"):
            self.answer(box, IDYES)
        if self.fails_early:
            self.page, self.shown = None, [agreement, destination]
            return
        self.page = self.wait_page(timeout=30, exclude=[agreement, destination])
        self.shown = [agreement, destination, self.page]

    def choose_drive(self, destination, root):
        """Picks a drive in the folder browser, as the user would: the page then proposes
        the product folder on it."""
        self.click(destination.hwnd, 100)
        browser = self.wait_window("#32770", "Setup - directory", owner=destination.hwnd)
        items, _ = self.combo_items(browser.hwnd, 104)
        names = [i.text for i in items]
        self.test.assertIn(root, names)
        self.combo_pick(browser.hwnd, 104, names.index(root))
        deadline = time.monotonic() + 5
        while self.text(browser.hwnd, 102) != root + NAME and time.monotonic() < deadline:
            time.sleep(0.05)
        self.click(browser.hwnd, IDOK)
        self.test.assertTrue(self.wait_gone(browser.hwnd, 5))
        while self.text(destination.hwnd, 101) != root + NAME and time.monotonic() < deadline:
            time.sleep(0.05)
        self.test.assertEqual(self.text(destination.hwnd, 101), root + NAME)

    def browse_into(self, destination, parent, name):
        """In the folder browser, goes into the folder parent of the one shown and types the
        folder name, as the user would; the page then proposes parent\\name."""
        self.click(destination.hwnd, 100)
        browser = self.wait_window("#32770", "Setup - directory", owner=destination.hwnd)
        start = self.text(browser.hwnd, 102)
        items = [i for i in self.list_items(browser.hwnd, 107) if i.text == parent]
        self.test.assertEqual(len(items), 1, "the browser lists %s" % parent)
        self.list_double_click(browser.hwnd, 107, items[0].index)
        deadline = time.monotonic() + 5
        while self.text(browser.hwnd, 102) == start and time.monotonic() < deadline:
            time.sleep(0.05)
        self.set_text(browser.hwnd, 105, name)
        self.click(browser.hwnd, IDOK)
        self.test.assertTrue(self.wait_gone(browser.hwnd, 5))

    def unix(self, windows_path):
        """The Unix path of a C: path, each part matched without regard to case as Wine does."""
        assert windows_path[:3].upper() == "C:\\"
        path = self.drive_c
        for part in windows_path[3:].split("\\"):
            names = os.listdir(path) if os.path.isdir(path) else []
            path = os.path.join(path, next((n for n in names if n.lower() == part.lower()), part))
        return path

    def installed(self, directory=DEFAULT_DIR):
        """Installed files of the manifest that exist, by row."""
        base = self.unix(directory)
        return [row for row, (_, dest) in enumerate(ROWS) if os.path.exists(os.path.join(base, dest))]

    def line(self):
        return self.text(self.page.hwnd, COPY_LINE)

    def cancel_and_wait_question(self):
        self.click(self.page.hwnd, IDCANCEL)
        box = self.wait_message_box(caption="Question")
        self.test.assertEqual((box.text, sorted(box.buttons), box.owner), (QUESTION, [IDYES, IDNO], self.page.hwnd))
        return box

    def watch_until_page_ends(self, timeout=30):
        """The distinct lines the page showed, polled until it ends."""
        seen = []
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            rc, rows = self.driver.call("text", hx(self.page.hwnd), COPY_LINE)
            # The page has ended: gone, or hidden while the shortcut page runs inside its last tick.
            if rc != 0 or self.wait_gone(self.page.hwnd, 0):
                return seen
            text = rows[0][1] if rows and len(rows[0]) > 1 else ""
            # The driver may read a line while the page is replacing it; a cut copy of a
            # row's line is read again at the next poll.
            if text and not any(text == line_of(row) for row in range(24)):
                continue
            if text and (not seen or seen[-1] != text):
                seen.append(text)
        self.test.fail("the copy page did not end within %ss; lines %s" % (timeout, seen))

    def after_the_copy(self):
        """The copy page has ended without a message, and the shortcut page follows."""
        self.test.assertIsNone(self.message_box(timeout=0.5), "no message after the last row")
        nxt = self.find_window("#32770", "", owner=self.main.hwnd, timeout=5, exclude=self.shown)
        self.test.assertIsNotNone(nxt, "a page follows the copy")
        self.test.assertEqual(self.text(nxt.hwnd, IDOK), "Finnish", "the shortcut page follows the copy")
        self.test.assertIsNone(self.wait_exit(0), "the run goes on")

    def check_full_install(self, directory=DEFAULT_DIR):
        base = self.unix(directory)
        for row, (_, dest) in enumerate(ROWS):
            self.test.assertEqual(read(os.path.join(base, dest)), read(os.path.join(ORIGINALS, dest)),
                                  "row %d: %s" % (row, dest))
        # Until the run is complete, the files of an earlier installation wait under backup names.
        def files(folder):
            return [n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n))
                    and not n.lower().startswith("~qs")]
        self.test.assertEqual(len(files(os.path.join(base, "pages"))), 13)
        self.test.assertEqual(len(files(os.path.join(base, "audio"))), 2)
        self.test.assertEqual(len(files(base)), 9)
        for row, (_, dest) in enumerate(ROWS):
            data = read(os.path.join(base, dest))
            self.test.assertEqual((len(data), zlib.crc32(data)), CHECKS[row], "row %d: %s" % (row, dest))

    def check_failed_at(self, row, box, directory=DEFAULT_DIR, source=None, earlier=None):
        """The copy failure report names the row and the run ends with exit code 4; what the run
        placed is gone again (each row holds the earlier installation's bytes, or nothing), and no
        spare or empty file is left."""
        self.test.assertEqual(self.line(), line_of(row), "the line names the failing row")
        self.test.assertEqual(box.text, "Unable to copy a file:\nFrom=%s\nTo=%s\\%s\nProgram will exit" % (
            source or "D:\\" + ROWS[row][0], directory, ROWS[row][1].replace("/", "\\")))
        self.answer(box, IDOK)
        self.test.assertEqual(self.answer_message_box(IDOK, caption="Setup error").text, FAILURE)
        self.test.assertEqual(self.wait_exit(), 4)
        base = self.unix(directory)
        for _, dest in ROWS:
            path = os.path.join(base, dest)
            if earlier is None:
                self.test.assertFalse(os.path.lexists(path), dest)
            else:
                self.test.assertEqual(read(path), earlier, dest)
        self.test.assertEqual(leftovers(base), [])


def read_only(path):
    # Wine keeps the read-only attribute as a file without write permission.
    return not os.lstat(path).st_mode & (stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH)


def disk_tree(path, with_read_only=False):
    """Every entry below path: a link's target, a folder, a file's SHA-1 (with whether the file is
    read-only when with_read_only)."""
    found = {}
    for folder, dirs, names in os.walk(path):
        for name in dirs + names:
            entry = os.path.join(folder, name)
            key = os.path.relpath(entry, path)
            if os.path.islink(entry):
                found[key] = ("link", os.readlink(entry))
            elif os.path.isdir(entry):
                found[key] = ("folder",)
            else:
                with open(entry, "rb") as f:
                    digest = hashlib.sha1(f.read()).hexdigest()
                found[key] = (digest, read_only(entry)) if with_read_only else digest
    return found


def leftovers(base):
    """Temporary files of the copy step and empty files below an installation folder."""
    found = []
    for folder, _, names in os.walk(base):
        for name in names:
            path = os.path.join(folder, name)
            if name.lower().startswith("~qs") or os.path.getsize(path) == 0:
                found.append(os.path.relpath(path, base))
    return sorted(found)


class QuotedMedium(unittest.TestCase):
    def test_a_medium_folder_given_in_quotes_is_read(self):
        # Launched from a quoted path with a blank, the medium's files are found: the
        # quotes are not part of the source directory.
        def quoted_folder(session):
            folder = os.path.join(session.medium_dir, "my setup")
            os.mkdir(folder)
            for name in os.listdir(session.medium_dir):
                if name.endswith(".tx_"):
                    os.rename(os.path.join(session.medium_dir, name), os.path.join(folder, name))
            return '"D:\\my setup"'

        with Copying(self, prepare=quoted_folder) as s:
            s.watch_until_page_ends()
            s.after_the_copy()
            s.check_full_install()
            self.assertIn("text11.tx_", os.listdir(os.path.join(s.medium_dir, "my setup")))


class FullCopy(unittest.TestCase):
    def test_all_24_files_are_placed_as_stored_or_expanded(self):
        with Copying(self) as s:
            self.assertEqual([c.id for c in s.controls(s.page.hwnd)], [IDCANCEL, PROGRESS, COPY_LINE])
            seen = s.watch_until_page_ends()
            # The line names each row in manifest order; polling may miss a line, never reorder one.
            expected = [line_of(row) for row in range(24)]
            self.assertEqual(seen, [line for line in expected if line in seen])
            s.after_the_copy()
            s.check_full_install()
            medium = sorted(os.listdir(s.medium_dir))
            self.assertIn("text11.tx_", medium)
            self.assertIn("text12.tx_", medium)
            self.assertEqual(read(os.path.join(s.medium_dir, "text11.tx_")),
                             read(os.path.join(ORIGINALS, "pages", "text11.tx_")))
            for name, _ in ROWS[12:]:
                self.assertNotIn(name, medium)

    def test_installing_again_replaces_every_file_without_a_further_question(self):
        def older_install(session):
            older_installation(session)
            # An older payload file on the medium is replaced by the resource before use.
            with open(os.path.join(session.medium_dir, "index.da_"), "wb") as f:
                f.write(b"older")

        with Copying(self, prepare=older_install) as s:
            s.watch_until_page_ends()
            s.after_the_copy()
            s.check_full_install()
            self.assertNotIn("index.da_", os.listdir(s.medium_dir))


class Cancelling(unittest.TestCase):
    def test_no_goes_on_and_cancel_asks_again(self):
        with Copying(self) as s:
            box = s.cancel_and_wait_question()
            first = s.installed()
            s.answer(box, IDNO)
            box = s.cancel_and_wait_question()
            self.assertGreaterEqual(len(s.installed()), len(first), "the copy went on")
            s.answer(box, IDNO)
            s.watch_until_page_ends()
            s.after_the_copy()
            s.check_full_install()

    def test_yes_removes_exactly_the_placed_files(self):
        with Copying(self) as s:
            # Let a few rows be placed first.
            deadline = time.monotonic() + 10
            while len(s.installed()) < 4 and time.monotonic() < deadline:
                time.sleep(0.02)
            box = s.cancel_and_wait_question()
            placed = s.installed()
            self.assertEqual(placed, list(range(len(placed))), "rows are placed in order")
            self.assertGreater(len(placed), 0)
            self.assertLess(len(placed), 24)
            s.answer(box, IDYES)
            closing = s.answer_message_box(IDOK, caption="Setup canceled")
            self.assertEqual(closing.text, "Program will exit")
            self.assertEqual(s.wait_exit(), 5, "cancelled during the copy, rolled back")
            base = s.unix(DEFAULT_DIR)
            self.assertEqual(s.installed(), [])
            # The two subfolders were made by this run, and go with it.
            self.assertFalse(os.path.exists(os.path.join(base, "pages")))
            self.assertFalse(os.path.exists(os.path.join(base, "audio")))


class Failures(unittest.TestCase):
    def test_a_missing_medium_file_is_reported_and_the_rows_placed_go(self):
        class TakenOutLater(Copying):
            """text05.tx_ goes once start-up has checked the medium (a disc taken out)."""

            def start_setup(self, *args, **kw):
                pid = super().start_setup(*args, **kw)
                self.main_window()
                os.unlink(os.path.join(self.medium_dir, "text05.tx_"))
                return pid

        with TakenOutLater(self) as s:
            box = s.wait_message_box(caption="Error", timeout=15)
            self.assertEqual(s.line(), line_of(4), "the line names the failing row")
            self.assertEqual(box.text, "Unable to copy a file:\nFrom=D:\\text05.tx_\nTo=%s\\pages\\text05.tx_"
                             "\nProgram will exit" % DEFAULT_DIR)
            self.assertEqual(box.owner, s.page.hwnd)
            s.answer(box, IDOK)
            closing = s.answer_message_box(IDOK, caption="Setup error")
            self.assertEqual(closing.text, FAILURE)
            self.assertEqual(s.wait_exit(), 4, "the copy failed, rolled back")
            self.assertEqual(s.installed(), [])
            self.assertEqual(leftovers(s.unix(DEFAULT_DIR)), [])

    def test_a_destination_drive_that_fills_up_reports_the_failing_row(self):
        # Room for the required space and a little more: the destination page lets it pass.
        folder = mount_tmpfs(self, "%dk" % (REQUIRED_KB * 1000 // 1024 + 1024))

        def map_drive(session):
            session.add_drive("t", folder)

        with Copying(self, drive="T:\\", prepare=map_drive) as s:
            # While the question is up no tick runs: fill the drive, then let the copy go on.
            box = s.cancel_and_wait_question()
            info = os.statvfs(folder)
            with open(os.path.join(folder, "filler"), "wb") as f:
                f.write(b"\0" * (info.f_bavail * info.f_frsize))
            placed = [row for row, (_, dest) in enumerate(ROWS) if os.path.exists(os.path.join(folder, NAME, dest))]
            s.answer(box, IDNO)
            report = s.message_box(caption="Error", timeout=30)
            self.assertIsNotNone(report, "placed before: %s, on the drive now: %s" % (placed, sorted(
                os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(folder) for n in names)))
            self.assertTrue(report.text.startswith("Unable to copy a file:\nFrom="), report.text)
            failing = [row for row, (_, dest) in enumerate(ROWS)
                       if report.text.endswith("To=T:\\%s\\%s\nProgram will exit" % (NAME, dest.replace("/", "\\")))]
            self.assertEqual(len(failing), 1, report.text)
            s.answer(report, IDOK)
            s.answer_message_box(IDOK, caption="Setup error")
            self.assertEqual(s.wait_exit(), 4, "the copy failed, rolled back")
            self.assertEqual(failing[0], len(placed), "the first row after the question fails")
            self.assertLess(len(placed), 24)
            for _, dest in ROWS:
                self.assertFalse(os.path.exists(os.path.join(folder, NAME, dest)), "the rows placed go again")
            self.assertEqual(leftovers(os.path.join(folder, NAME)), [], "no empty or temporary file remains")
            self.assertFalse(os.path.exists(os.path.join(folder, NAME, ROWS[failing[0]][1])))


class ReadOnlyMedium(unittest.TestCase):
    """A medium that cannot be written, like a CD-ROM: the payload files go through the
    temporary directory and the installation completes."""

    def test_the_installation_completes_from_a_read_only_drive(self):
        if os.geteuid() != 0:
            self.skipTest("SKIPPED: a read-only bind mount needs root")
        mount_point = tempfile.mkdtemp(prefix="quelt-e2e-ro-")
        self.addCleanup(os.rmdir, mount_point)

        def read_only_medium(session):
            for command in (["mount", "--bind", session.medium_dir, mount_point],
                            ["mount", "-o", "remount,bind,ro", mount_point]):
                done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT)
                if done.returncode != 0:
                    subprocess.run(["umount", mount_point], stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    self.skipTest("SKIPPED: a read-only bind mount is not permitted here: %s" %
                                  done.stdout.decode(errors="replace").strip())
            self.addCleanup(subprocess.run, ["umount", mount_point], stdin=subprocess.DEVNULL)
            return session.add_drive("d", mount_point)

        with Copying(self, prepare=read_only_medium) as s:
            self.assertFalse(_writable(mount_point), "the medium cannot be written")
            s.watch_until_page_ends()
            self.assertIsNone(s.message_box(timeout=0.5), "no failure report")
            s.after_the_copy()
            s.check_full_install()
            # The payload files went through a folder of the setup's own, which went with them.
            self.assertEqual(payload_traces(s), [])
            self.assertNotIn("text11.tx_", os.listdir(mount_point))


def payload_traces(session):
    """Payload files and folders of the setup's own left below the users' folders (the temporary
    directory lies there)."""
    names = {source for source, _ in ROWS[10:]}
    found = []
    for folder, dirs, files in os.walk(os.path.join(session.drive_c, "users")):
        found += [os.path.join(folder, n) for n in files if n in names]
        found += [os.path.join(folder, n) for n in dirs if n.startswith(PAYLOAD_FOLDER_PREFIX)]
    return found


def pe_offset_to_rva(data, offset):
    """The RVA of a file offset of a PE image, from its section table."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional
    for i in range(count):
        _, virtual, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        if raw <= offset < raw + raw_size:
            return offset - raw + virtual
    raise AssertionError("offset %d lies in no section" % offset)


def damage_payload(setup_exe, row, kind):
    """Damages the payload resource of a row inside a copy of SETUP.EXE, in place."""
    with open(setup_exe, "rb") as f:
        data = bytearray(f.read())
    packed = read(os.path.join(GEN, "payload", ROWS[row][0]))
    at = data.find(packed)
    assert at > 0 and data.find(packed, at + 1) < 0, "the packed file lies once in SETUP.EXE"
    if kind == "signature":
        data[at + 1] = ord("X")
    elif kind == "mode":
        data[at + 8] = ord("B")
    elif kind == "garbled":
        data[at + 5000:at + 5006] = b"\x13\x57\x9b\xdf\x24\x68"
    elif kind == "truncated":
        # The resource's data entry: its RVA and size; the size is cut to half.
        entry = struct.pack("<II", pe_offset_to_rva(data, at), len(packed))
        where = data.find(entry)
        assert where > 0 and data.find(entry, where + 1) < 0, "one data entry names the resource"
        struct.pack_into("<I", data, where + 4, len(packed) // 2)
    with open(setup_exe, "wb") as f:
        f.write(data)


def older_installation(session, directory="Program Files/" + NAME):
    base = os.path.join(session.prefix, "drive_c", directory)
    for _, dest in ROWS:
        os.makedirs(os.path.dirname(os.path.join(base, dest)), exist_ok=True)
        with open(os.path.join(base, dest), "wb") as f:
            f.write(b"an older installation")


class DamagedPayload(unittest.TestCase):
    """A SETUP.EXE whose resource of quelt.exe (row 16) is damaged: the row fails, reported."""

    def run_damaged(self, kind):
        with Copying(self, prepare=lambda s: damage_payload(os.path.join(s.medium_dir, "SETUP.EXE"), 16, kind)) as s:
            box = s.wait_message_box(caption="Error", timeout=30)
            s.check_failed_at(16, box)
            self.assertNotIn("quelt.ex_", os.listdir(s.medium_dir), "the expanded payload's file goes as before")

    def test_a_broken_signature_is_reported(self):
        self.run_damaged("signature")

    def test_a_mode_byte_other_than_a_is_reported(self):
        self.run_damaged("mode")

    def test_garbled_compressed_data_is_reported(self):
        self.run_damaged("garbled")

    def test_a_truncated_resource_is_reported(self):
        self.run_damaged("truncated")


class DamagedMedium(unittest.TestCase):
    """A medium file of row 4 that is not what the product ships: the row fails, reported."""

    def run_damaged(self, damage):
        def prepare(session):
            path = os.path.join(session.medium_dir, ROWS[4][0])
            data = damage(read(path))
            with open(path, "wb") as f:
                f.write(data)

        with Copying(self, prepare=prepare) as s:
            box = s.wait_message_box(caption="Error", timeout=30)
            s.check_failed_at(4, box)

    def test_an_emptied_medium_file_is_reported(self):
        self.run_damaged(lambda data: b"")

    def test_a_randomised_medium_file_is_reported(self):
        self.run_damaged(lambda data: os.urandom(len(data)))

    def test_a_truncated_medium_file_is_reported(self):
        self.run_damaged(lambda data: data[:len(data) - 100])


class OverAnEarlierInstallation(unittest.TestCase):
    def test_a_running_program_of_the_earlier_installation_is_named_first_and_retry_installs(self):
        def hold_quelt_exe(session):
            rc, rows = session.driver.call("hold", DEFAULT_DIR + "\\quelt.exe")
            self.assertEqual(rc, 0, rows)

        in_use = ("Setup cannot replace these files while they are in use. Close " + NAME + " and every program that "
                  "uses these files, then choose Retry:\n" + DEFAULT_DIR + "\\quelt.exe")
        with Copying(self, prepare=older_installation, before_start=hold_quelt_exe, fails_early=True) as s:
            box = s.wait_message_box(caption="Setup", timeout=30)
            self.assertEqual((box.text, sorted(box.buttons)), (in_use, [IDCANCEL, IDRETRY]))
            # Retry while it is still held: asked again, and nothing has changed.
            s.answer(box, IDRETRY)
            self.assertTrue(s.wait_gone(box.hwnd, 10))
            box = s.wait_message_box(caption="Setup", timeout=30)
            self.assertEqual(box.text, in_use)
            base = s.unix(DEFAULT_DIR)
            for _, dest in ROWS:
                self.assertEqual(read(os.path.join(base, dest)), b"an older installation", dest)
            self.assertEqual(leftovers(base), [])
            s.driver.call("release")
            s.answer(box, IDRETRY)
            self.assertTrue(s.wait_gone(box.hwnd, 10))
            s.answer_message_box(IDYES, timeout=30)  # the folder exists already
            s.page = s.wait_page(timeout=30, exclude=s.shown)
            s.shown.append(s.page)
            s.watch_until_page_ends()
            s.after_the_copy()
            s.check_full_install()

    def test_cancelled_in_the_middle_every_earlier_file_comes_back(self):
        with Copying(self, prepare=older_installation) as s:
            base = s.unix(DEFAULT_DIR)

            def placed():
                # A row taking its name is gone for a moment between the delete and the rename.
                found = []
                for row, (_, dest) in enumerate(ROWS):
                    try:
                        if read(os.path.join(base, dest)) == read(os.path.join(ORIGINALS, dest)):
                            found.append(row)
                    except FileNotFoundError:
                        pass
                return found

            deadline = time.monotonic() + 10
            while len(placed()) < 6 and time.monotonic() < deadline:
                time.sleep(0.02)
            box = s.cancel_and_wait_question()
            rows = placed()
            self.assertEqual(rows, list(range(len(rows))), "rows are placed in order")
            self.assertTrue(0 < len(rows) < 24, rows)
            s.answer(box, IDYES)
            s.answer_message_box(IDOK, caption="Setup canceled")
            self.assertEqual(s.wait_exit(), 5)
            for _, dest in ROWS:
                self.assertEqual(read(os.path.join(base, dest)), b"an older installation", dest)
            self.assertEqual(leftovers(base), [])


class HardPlaces(unittest.TestCase):
    def test_a_medium_on_a_full_drive_installs_every_byte(self):
        # Payload files that the full medium cannot take whole (under Wine a small write
        # there seems to succeed until it is flushed) go through the setup's own folder.
        medium_kb = sum(os.path.getsize(os.path.join(DIST, n)) for n in os.listdir(DIST)) // 1024
        folder = mount_tmpfs(self, "%dk" % (medium_kb + 2048))

        def full_medium(session):
            shutil.copytree(DIST, folder, dirs_exist_ok=True)
            info = os.statvfs(folder)
            with open(os.path.join(folder, "filler"), "wb") as f:
                f.write(b"\0" * (info.f_bavail * info.f_frsize))
            session.medium_dir = folder
            return session.add_drive("d", folder)

        with Copying(self, prepare=full_medium) as s:
            self.assertEqual(os.statvfs(folder).f_bavail, 0, "the medium is full")
            s.watch_until_page_ends()
            self.assertIsNone(s.message_box(timeout=0.5), "no failure report")
            s.after_the_copy()
            s.check_full_install()
            self.assertEqual(sorted(os.listdir(folder)), sorted(os.listdir(DIST) + ["filler"]),
                             "no short payload file stays on the medium")
            self.assertEqual(payload_traces(s), [])

    def test_an_installation_directory_of_200_characters_takes_every_file(self):
        # The longest installed path passes the 128 characters of the LZ open record.
        parent, name = "p" * 92, "q" * 90
        directory = "C:\\Program files\\%s\\%s" % (parent, name)
        self.assertEqual(len(directory), 200)

        def make_parent(session):
            os.makedirs(os.path.join(session.prefix, "drive_c", "Program Files", parent))

        with Copying(self, prepare=make_parent, directory=(parent, name)) as s:
            s.watch_until_page_ends()
            self.assertIsNone(s.message_box(timeout=0.5), "no failure report")
            s.after_the_copy()
            s.check_full_install(directory)


def _writable(folder):
    """True when a file can really be made in folder (root ignores the mode bits)."""
    try:
        probe = os.path.join(folder, ".probe")
        with open(probe, "wb"):
            pass
        os.unlink(probe)
        return True
    except OSError:
        return False


def mount_tmpfs(test, size):
    folder = tempfile.mkdtemp(prefix="quelt-e2e-copy-small-")
    test.addCleanup(os.rmdir, folder)
    if os.geteuid() != 0:
        test.skipTest("SKIPPED: mounting a tmpfs needs root")
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        test.skipTest("SKIPPED: mounting a tmpfs is not permitted here: %s" % done.stdout.decode(errors="replace"))
    test.addCleanup(subprocess.run, ["umount", folder], stdin=subprocess.DEVNULL)
    return folder


if __name__ == "__main__":
    unittest.main()
