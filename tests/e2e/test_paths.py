# Paths as users give them: command lines with blanks, relative or no argument, a medium that
# lacks a file, paths too long for the file functions (bytes on the 95 family, characters on the
# NT family), the largest directory installing completely, folder names that would leave the
# product folder or name a device, a drive without its disc, and folders named in a double-byte
# or accented code page, where the product's own program finds its notes too.
import os
import shutil
import unittest

from harness import (IDCANCEL, IDNO, IDOK, IDYES, DIST, InLocale, Session, ansi, code_page, from_ansi)
from test_copy import DEFAULT_DIR, Copying
from test_destination import Destination, wait_until
from test_product import ID_DIRECTORY, open_and_close_notes
from test_shortcut import SHORTCUTS, Installing, lnkinfo
from test_versions import report_version

MEDIUM_FILES = ["text%02d.tx_" % n for n in range(1, 11)]
TOO_LONG = "The source path is too long."
INVALID_NAME = ("A folder name may not be \".\" or \"..\", contain any of the characters \\ / : * ? \" < > |, "
                "consist of blanks only, end in a blank or a dot, or be a device name (CON, PRN, AUX, NUL, CLOCK$, "
                "CONIN$, CONOUT$, COM or LPT followed by one digit or superscript digit, also with an extension).")
PATH_TOO_LONG = ("The installation directory is too long: a file or folder that Setup makes in it would be longer "
                 "than Windows allows. Choose a shorter directory.")
# The longest directory every file and folder of the copy fits below: "\pages\~qsRRNNNNNN.tmp" and
# its ".bak" twin add 22 to it, and a path of the file functions has at most 259.
LARGEST_DIR = 237
NOT_READY = "The drive is not ready. Insert a disk into the drive or choose another drive."
DIRECTORY, BROWSE, PATH_LINE, FREE_SPACE, FOLDER_NAME, FOLDER_LIST, DRIVE_BOX = 101, 100, 102, 103, 105, 107, 104
UP_ICON, NEW_FOLDER_ICON, FOLDER_ICON = 1, 2, 0
UNINSTALL_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quelt"
APP_PATH_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quelt"


def tree(folder):
    """Every path below folder, relative to it."""
    found = set()
    for parent, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(parent, name), folder))
    return found


class CommandLines(unittest.TestCase):
    def install_with(self, arguments, cwd=None):
        """SETUP.EXE from D:\\ with this argument string (and current directory) installs fully."""

        class Started(Copying):
            def start_setup(self, _root, **kw):
                return super().start_setup(arguments, cwd=cwd)

        with Started(self) as s:
            s.watch_until_page_ends()
            s.after_the_copy()
            s.check_full_install()
            # The payload files of rows 10 and 11 stay in the source directory: D:\.
            self.assertTrue({"text11.tx_", "text12.tx_"} <= set(os.listdir(s.medium_dir)))

    def test_an_unquoted_path_with_a_trailing_blank(self):
        self.install_with("D:\\ ")

    def test_a_quoted_path_followed_by_a_blank(self):
        self.install_with('"D:\\"  ')

    def test_a_relative_argument_is_made_absolute_before_the_page_changes_directory(self):
        self.install_with(".", cwd="D:\\")

    def test_no_argument_from_elsewhere_uses_the_folder_of_setup_exe(self):
        self.install_with("", cwd="C:\\windows")

    def check_refused_at_start(self, s, text):
        """One message with text, nothing else on screen, exit 1 (could not start), nothing made on C:."""
        before = tree(os.path.join(s.prefix, "drive_c"))
        box = s.wait_message_box()
        self.assertEqual((box.caption, box.text, box.buttons), ("Setup", text, [IDOK]))
        self.assertEqual([w.hwnd for w in s.windows()], [box.hwnd], "nothing but the message")
        s.answer(box, IDOK)
        self.assertEqual(s.wait_exit(), 1)
        self.assertIsNone(s.find_window("SETUP", timeout=0), "no main window was made")
        self.assertEqual(tree(os.path.join(s.prefix, "drive_c")) - before, set())

    def test_a_missing_medium_file_is_named_before_anything_is_made(self):
        for missing in ("text01.tx_", "text10.tx_"):
            with self.subTest(missing), Session("%s-%s" % (self.id(), missing)) as s:
                s.medium()
                os.unlink(os.path.join(s.medium_dir, missing))
                s.start_setup("D:\\")
                self.check_refused_at_start(
                    s, "A file of the setup medium is missing:\nD:\\%s\n\nSetup cannot continue." % missing)

    def test_a_folder_without_the_medium_is_refused(self):
        with Session(self.id()) as s:
            s.medium()
            os.makedirs(os.path.join(s.medium_dir, "empty"))
            s.start_setup('"D:\\empty"')
            self.check_refused_at_start(
                s, "A file of the setup medium is missing:\nD:\\empty\\text01.tx_\n\nSetup cannot continue.")

    def test_the_longest_medium_path_259_starts_and_260_is_refused(self):
        # "remove~1.ex_" and its separator make the longest path: 13 characters after the folder.
        for length, starts in ((246, True), (247, False)):
            with self.subTest(length), Session("%s-%d" % (self.id(), length)) as s:
                s.medium()
                parts, left = [], length - 3  # after D:\
                while left > 0:
                    part = min(left, 120)
                    if left - part == 1:  # never leave a lone separator's worth
                        part -= 2
                    parts.append("m" * (part - (1 if left - part > 0 else 0)))
                    left -= part
                folder = "\\".join(parts)
                self.assertEqual(len("D:\\" + folder), length)
                unix = os.path.join(s.medium_dir, *parts)
                os.makedirs(unix)
                for name in MEDIUM_FILES:
                    shutil.copy(os.path.join(DIST, name), unix)
                s.start_setup("D:\\" + folder)
                if starts:
                    page = s.wait_page()
                    self.assertEqual(s.text(page.hwnd, IDOK), "I Agree")
                    self.assertIsNone(s.message_box(timeout=0))
                else:
                    self.check_refused_at_start(s, TOO_LONG)


    def start_from_double_byte_medium(self, parts, starts, mode=None):
        """SETUP.EXE under code page 932 with the medium in D:\\ and the folders parts."""
        with InLocaleSession("%s-%d" % (self.id(), len(parts[-1]))) as s:
            s.medium()
            unix = os.path.join(s.medium_dir, *parts)
            os.makedirs(unix)
            for name in MEDIUM_FILES:
                shutil.copy(os.path.join(DIST, name), unix)
            if mode:
                report_version(s, mode)
            s.start_setup(ansi("D:\\" + "\\".join(parts)))
            self.assertEqual(code_page(s)[0], 932)
            if starts:
                page = s.wait_page()
                self.assertEqual(s.text(page.hwnd, IDOK), "I Agree")
                self.assertIsNone(s.message_box(timeout=0))
            else:
                self.check_refused_at_start(s, TOO_LONG)

    def test_a_double_byte_medium_path_counts_in_characters_on_the_nt_family(self):
        # 表 is 0x95 0x5C in code page 932: 246 characters here are 489 bytes, every second one a "\\".
        for length, starts in ((246, True), (247, False)):
            with self.subTest(length):
                parts = ["\u8868" * 80, "\u8868" * 80, "\u8868" * (length - 3 - 162)]
                self.assertEqual(len("D:\\" + "\\".join(parts)), length)
                self.start_from_double_byte_medium(parts, starts)

    def test_a_double_byte_medium_path_counts_in_bytes_on_the_95_family(self):
        # 40 表 and 163 or 164 letters: 246 or 247 bytes, 206 or 207 characters.
        for length, starts in ((246, True), (247, False)):
            with self.subTest(length):
                parts = ["\u8868" * 40, "m" * (length - 3 - 81)]
                self.assertEqual(len(ansi("D:\\" + "\\".join(parts))), length)
                self.start_from_double_byte_medium(parts, starts, "win95")


class InLocaleSession(InLocale, Session):
    locale = "ja_JP.UTF-8"


class FolderNames(unittest.TestCase):
    def warned(self, s, owner, text):
        box = s.wait_message_box(caption="Warning")
        self.assertEqual((box.text, box.owner), (text, owner))
        s.answer(box, IDOK)

    def closed_with(self, s, browser, button, directory):
        """button closes the browser, and the page's box then shows directory."""
        s.click(browser.hwnd, button)
        self.assertTrue(s.wait_gone(browser.hwnd))
        self.assertEqual(wait_until(s.edit, directory), directory)

    def test_dot_dot_windows_is_refused_by_ok_and_next_and_nothing_is_written(self):
        with Destination(self) as s:
            windows_before = tree(os.path.join(s.drive_c, "windows"))
            program_files_before = tree(s.program_files)
            browser = s.browse()
            s.set_text(browser.hwnd, FOLDER_NAME, "..\\..\\windows")
            s.click(browser.hwnd, IDOK)
            self.warned(s, browser.hwnd, INVALID_NAME)
            self.assertIsNotNone(s.find_window("#32770", "Setup - directory", timeout=0), "the browser stays")
            # Cancel keeps the name; "Next" refuses it in turn and the page stays.
            self.closed_with(s, browser, IDCANCEL, "C:\\Program files\\..\\..\\windows")
            s.click(s.page.hwnd, IDOK)
            self.warned(s, s.page.hwnd, INVALID_NAME)
            self.assertIsNone(s.wait_exit(0))
            s.click(s.page.hwnd, IDCANCEL)
            s.answer_message_box(IDYES, caption="Question")
            s.answer_message_box(IDOK)  # "Program will exit"
            self.assertEqual(s.wait_exit(), 2)
            self.assertEqual(tree(os.path.join(s.drive_c, "windows")) - windows_before, set())
            self.assertEqual(tree(s.program_files) - program_files_before, set())
            self.assertEqual(s.reg_query(UNINSTALL_KEY), {})

    def test_ok_refuses_each_kind_of_invalid_name_and_takes_an_ordinary_one(self):
        with Destination(self) as s:
            browser = s.browse()
            for name in (".", "a:b", "what?", "   ", "Quelt.", "Quelt ", "CON", "lpt1.txt", "nul.tar.gz", "CONIN$",
                         "conout$.log", "COM5", "Clock$"):
                with self.subTest(name):
                    s.set_text(browser.hwnd, FOLDER_NAME, name)
                    s.click(browser.hwnd, IDOK)
                    self.warned(s, browser.hwnd, INVALID_NAME)
            s.set_text(browser.hwnd, FOLDER_NAME, "Quelt 2.0 (test)")
            self.closed_with(s, browser, IDOK, "C:\\Program files\\Quelt 2.0 (test)")

    def walk_deep(self, s, browser):
        """Into the new-folder item three times (Quelt, then 99 p, then 99 q): C:\\Program files
        and 206 characters, 222 in all. The item shows the name of the fill before."""
        walked = "C:\\Program files"
        for shown, typed in (("Quelt", "p" * 99), ("p" * 99, "q" * 99), ("q" * 99, "r")):
            s.set_text(browser.hwnd, FOLDER_NAME, typed)
            s.double_click(shown, NEW_FOLDER_ICON)
            walked += "\\" + shown
            self.assertEqual(wait_until(s.path_line, walked + "\\" + typed), walked + "\\" + typed)
        self.assertEqual(len(walked), 222)
        return walked

    def test_ok_refuses_a_directory_one_past_the_largest_and_takes_the_largest(self):
        # "\" and 14 letters after the walked 222 give the largest directory; 15 letters one more.
        with Destination(self) as s:
            browser = s.browse()
            walked = self.walk_deep(s, browser)
            s.set_text(browser.hwnd, FOLDER_NAME, "r" * 15)
            s.click(browser.hwnd, IDOK)
            self.warned(s, browser.hwnd, PATH_TOO_LONG)
            s.set_text(browser.hwnd, FOLDER_NAME, "r" * 14)
            self.assertEqual(len(walked + "\\" + "r" * 14), LARGEST_DIR)
            self.closed_with(s, browser, IDOK, walked + "\\" + "r" * 14)

    def test_next_refuses_a_path_one_character_longer(self):
        with Destination(self) as s:
            browser = s.browse()
            walked = self.walk_deep(s, browser)
            s.set_text(browser.hwnd, FOLDER_NAME, "r" * 15)
            # Cancel keeps the name, which "OK" would have refused: "Next" refuses it.
            self.assertEqual(len(walked + "\\" + "r" * 15), LARGEST_DIR + 1)
            self.closed_with(s, browser, IDCANCEL, walked + "\\" + "r" * 15)
            s.click(s.page.hwnd, IDOK)
            self.warned(s, s.page.hwnd, PATH_TOO_LONG)
            self.assertIsNone(s.wait_exit(0), "the page stays")
            self.assertFalse(os.path.exists(os.path.join(s.program_files, "Quelt")))


class DriveNotReady(unittest.TestCase):
    def test_a_drive_whose_free_space_cannot_be_read_is_not_ready(self):
        def removable(s):
            s.disc = os.path.join(s.dir, "disc")
            os.makedirs(s.disc)
            s.add_drive("e", s.disc)

        with Destination(self, prepare=removable) as s:
            # The disc goes once the drive table holds E:.
            shutil.rmtree(s.disc)
            browser = s.browse()
            items, _ = s.combo_items(browser.hwnd, DRIVE_BOX)
            names = [i.text for i in items]
            self.assertIn("E:\\", names)
            s.combo_pick(browser.hwnd, DRIVE_BOX, names.index("E:\\"))
            wait_until(s.path_line, "E:\\Quelt")
            self.assertEqual(s.free_kb(), 0, "the label shows 0 KB")
            s.click(browser.hwnd, IDOK)
            box = s.wait_message_box(caption="Warning")
            self.assertEqual(box.text, NOT_READY)
            s.answer(box, IDOK)
            self.assertIsNotNone(s.find_window("#32770", "Setup - directory", timeout=0), "the browser stays")
            s.click(browser.hwnd, IDCANCEL)
            self.assertTrue(s.wait_gone(browser.hwnd))
            s.click(s.page.hwnd, IDOK)
            box = s.wait_message_box(caption="Warning")
            self.assertEqual(box.text, NOT_READY)
            s.answer(box, IDOK)
            self.assertIsNone(s.wait_exit(0), "the page stays")


class InstallingIn(InLocale, Installing):
    """A whole installation in a Unix locale, from a medium in folder `medium` of D:."""

    def __init__(self, test, locale, code, medium=None, prepare=None):
        super().__init__(test, prepare=prepare)
        self.locale, self.code, self.medium_name = locale, code, medium

    # The folder browser as the destination scenarios drive it (self.page, self.browser).
    browse, edit, path_line, items, double_click = (Destination.browse, Destination.edit, Destination.path_line,
                                                    Destination.items, Destination.double_click)

    def ansi(self, text):
        return ansi(text, self.code)

    def to_browser(self):
        """Through the agreement to the destination page (self.page), and its folder browser open."""
        page = self.next_page("I Agree")
        self.key(page.hwnd, "Enter")
        self.page = self.next_page("Next")
        return self.browse()

    def finish_in(self, test, install_dir):
        """"Next" on the destination page that shows install_dir (Unicode), through the copy to the
        shortcut page, and "Finnish" there with the proposed Start Menu folder."""
        self.key(self.page.hwnd, "Enter")
        page = self.wait_page(timeout=20, exclude=self.seen)
        self.seen.append(page)
        if self.button_text(page) != "Finnish":
            page = self.next_page("Finnish", timeout=60)
        self.install_dir = self.ansi(install_dir)
        self.finish_and_close(test, page, SHORTCUT_DIR)

    def open(self):
        Session.open(self)
        if self.medium_name:
            folder = os.path.join(self.dir, "disc")
            shutil.copytree(DIST, os.path.join(folder, self.medium_name))
            self.medium_dir = os.path.join(folder, self.medium_name)
            self.add_drive("d", folder)
        else:
            self.medium()
        if self.prepare:
            self.prepare(self)
        source = "D:\\" + (self.medium_name or "")
        self.start_setup(self.ansi(source), exe=self.ansi(source.rstrip("\\") + "\\SETUP.EXE"))

    def check_installed_in(self, test, install_dir, shortcut_dir):
        """install_dir and shortcut_dir as Unicode: the 24 files, the registry and the links."""
        base = self.unix_path(install_dir)
        test.assertEqual(len(tree(base)), 24 + 2, sorted(tree(base)))
        test.assertTrue(os.path.isfile(os.path.join(base, "audio", "theme.mp3")))
        expected = {"DisplayName": ("REG_SZ", "Quelt"), "Scdir": ("REG_SZ", shortcut_dir),
                    "Progdir": ("REG_SZ", install_dir),
                    "UninstallString": ("REG_SZ", ('"%s\\removeapp.exe"' if " " in install_dir else "%s\\removeapp.exe")
                                        % install_dir),
                    "DisplayIcon": ("REG_SZ", install_dir + "\\quelt.exe"),
                    "InstallLocation": ("REG_SZ", install_dir),
                    "QuietUninstallString": ("REG_SZ", '"%s\\removeapp.exe" /S' % install_dir)}
        oem = "cp%d" % code_page(self)[1]  # reg writes its output in the OEM code page
        uninstall = {k: (t, from_ansi(v, oem)) for k, (t, v) in self.reg_query(UNINSTALL_KEY).items()
                     if k in expected}
        test.assertEqual(uninstall, expected)
        # The default value's name is written in the locale's language: "(Default)", "(par défaut)" ...
        app_path = {("" if k.startswith("(") else k): (t, from_ansi(v, oem))
                    for k, (t, v) in self.reg_query(APP_PATH_KEY).items()}
        test.assertEqual(app_path, {"": ("REG_SZ", install_dir + "\\QUELT.EXE"), "Path": ("REG_SZ", install_dir)})
        folder = self.unix_path(shortcut_dir)
        test.assertEqual(sorted(os.listdir(folder)), sorted(link for link, _, _ in SHORTCUTS))
        for link, target, description in SHORTCUTS:
            info = lnkinfo(os.path.join(folder, link), self.code.replace("cp", "windows-"))
            test.assertEqual(info.get("Local path"), install_dir + "\\" + target, link)
            test.assertEqual(info.get("Description"), description, link)


SHORTCUT_DIR = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quelt"


class CodePages(unittest.TestCase):
    # Code page 932: 表 is 0x95 0x5C, a trail byte that is "\"; ソフト ends its characters in
    # "\", "t" and "g", データ starts with a trail byte "f". Code page 1252: accented letters.
    CASES = (("ja_JP.UTF-8", "cp932", 932, "\u30bd\u30d5\u30c8\u8868\u30c7\u30fc\u30bf"),
             ("fr_FR.UTF-8", "cp1252", 1252, "Donn\u00e9es Caf\u00e9 \u00e0 \u00e9t\u00e9"))

    def medium_folder(self, locale, code, number, name):
        with InstallingIn(self, locale, code, medium=name) as s:
            self.assertEqual(code_page(s)[0], number)
            page = s.to_shortcut_page()
            s.finish_and_close(self, page, SHORTCUT_DIR)
            s.check_installed_in(self, DEFAULT_DIR, SHORTCUT_DIR)
            # The payload files of rows 10 and 11 stayed in the medium's own folder.
            self.assertTrue({"text11.tx_", "text12.tx_"} <= set(os.listdir(s.medium_dir)))

    def test_a_medium_folder_with_double_byte_characters_installs_completely(self):
        self.medium_folder(*self.CASES[0])

    def test_a_medium_folder_with_accented_letters_installs_completely(self):
        self.medium_folder(*self.CASES[1])

    def destination_folder(self, locale, code, number, name):
        def folder_on_c(s):
            os.makedirs(os.path.join(s.prefix, "drive_c", "Program Files", name))

        with InstallingIn(self, locale, code, prepare=folder_on_c) as s:
            self.assertEqual(code_page(s)[0], number)
            browser = s.to_browser()
            inside = "C:\\Program files\\" + name
            s.double_click(s.ansi(name), FOLDER_ICON)
            self.assertEqual(from_ansi(s.path_line(), code), inside + "\\Quelt")
            s.double_click("........", UP_ICON)
            self.assertEqual(from_ansi(s.path_line(), code), "C:\\Program files\\Quelt")
            s.double_click(s.ansi(name), FOLDER_ICON)
            self.assertEqual(from_ansi(s.path_line(), code), inside + "\\Quelt")
            s.click(browser.hwnd, IDOK)
            self.assertTrue(s.wait_gone(browser.hwnd))
            install_dir = inside + "\\Quelt"
            self.assertEqual(from_ansi(wait_until(s.edit, s.ansi(install_dir)), code), install_dir)
            s.finish_in(self, install_dir)
            s.check_installed_in(self, install_dir, SHORTCUT_DIR)

    def test_a_destination_with_double_byte_characters_chosen_up_and_back_in(self):
        self.destination_folder(*self.CASES[0])

    def test_a_destination_with_accented_letters_chosen_up_and_back_in(self):
        self.destination_folder(*self.CASES[1])

    def test_the_folder_name_holds_99_bytes_of_whole_double_byte_characters(self):
        with InstallingIn(self, "ja_JP.UTF-8", "cp932") as s:
            browser = s.to_browser()
            fits = s.ansi("\u8868" * 49 + "a")  # 99 bytes
            s.set_text(browser.hwnd, FOLDER_NAME, fits)
            self.assertEqual(wait_until(lambda: s.text(browser.hwnd, FOLDER_NAME), fits), fits)
            # 101 bytes: refused whole, never taken cut to 99 or 100 bytes.
            s.set_text(browser.hwnd, FOLDER_NAME, s.ansi("\u8868" * 50 + "a"))
            self.assertEqual(wait_until(lambda: s.text(browser.hwnd, FOLDER_NAME), fits), fits)
            s.click(browser.hwnd, IDOK)
            self.assertTrue(s.wait_gone(browser.hwnd))
            expected = "C:\\Program files\\" + "\u8868" * 49 + "a"
            self.assertEqual(from_ansi(wait_until(s.edit, s.ansi(expected))), expected)


class LargestDirectory(unittest.TestCase):
    """The largest directory the rule accepts installs every row, in both families: the folder
    above it lies in C:\\Program files, the product folder is made by "Next"."""

    def install(self, mode=None):
        parent = "p" * (LARGEST_DIR - len("C:\\Program files\\") - len("\\Quelt"))
        directory = "C:\\Program files\\%s\\Quelt" % parent
        self.assertEqual(len(directory), LARGEST_DIR)

        def folder_above(s):
            os.makedirs(os.path.join(s.drive_c, "Program Files", parent))

        class InMode(Copying):
            def start_setup(self, *args, **kwargs):
                if mode:
                    report_version(self, mode)
                return super().start_setup(*args, **kwargs)

        with InMode(self, prepare=folder_above, directory=(parent, "Quelt")) as s:
            s.watch_until_page_ends(timeout=60)
            s.after_the_copy()
            s.check_full_install(directory)
            self.assertEqual([n for n in tree(s.unix(directory)) if "~qs" in n], [], "no spare file is left")

    def test_on_the_nt_family(self):
        self.install()

    def test_on_the_95_family(self):
        self.install("win95")


class DoubleByteLengths(unittest.TestCase):
    """Under code page 932 the 95 family counts the bytes of a directory, the NT family its
    characters: a directory of 238 bytes and 133 characters is too long only on the 95 family."""
    NAME = "\u8868" * 49 + "a"  # 99 bytes, the longest folder name

    def walk(self, s):
        """C:\\Program files\\Quelt and twice NAME through the new-folder items: 222 bytes."""
        browser = s.to_browser()
        walked = "C:\\Program files"
        for shown, typed in (("Quelt", self.NAME), (self.NAME, self.NAME), (self.NAME, "a")):
            s.set_text(browser.hwnd, FOLDER_NAME, s.ansi(typed))
            s.double_click(s.ansi(shown), NEW_FOLDER_ICON)
            walked += "\\" + shown
            wait_until(s.path_line, s.ansi(walked + "\\" + typed))
        self.assertEqual(len(s.ansi(walked)), 222)
        return browser, walked

    def take(self, s, browser, walked, name):
        s.set_text(browser.hwnd, FOLDER_NAME, s.ansi(name))
        s.click(browser.hwnd, IDOK)
        self.assertTrue(s.wait_gone(browser.hwnd))
        self.assertEqual(from_ansi(wait_until(s.edit, s.ansi(walked + "\\" + name))), walked + "\\" + name)

    def test_the_95_family_takes_237_bytes_and_refuses_238(self):
        class In95(InstallingIn):
            def start_setup(self, *args, **kwargs):
                report_version(self, "win95")
                return super().start_setup(*args, **kwargs)

        with In95(self, "ja_JP.UTF-8", "cp932") as s:
            browser, walked = self.walk(s)
            s.set_text(browser.hwnd, FOLDER_NAME, s.ansi("\u8868" * 7 + "a"))  # 15 bytes: 238 in all
            s.click(browser.hwnd, IDOK)
            box = s.wait_message_box(caption="Warning")
            self.assertEqual((box.text, box.owner), (PATH_TOO_LONG, browser.hwnd))
            s.answer(box, IDOK)
            self.take(s, browser, walked, "\u8868" * 7)  # 14 bytes: 237

    def test_the_nt_family_takes_238_bytes_of_133_characters(self):
        with InstallingIn(self, "ja_JP.UTF-8", "cp932") as s:
            browser, walked = self.walk(s)
            self.take(s, browser, walked, "\u8868" * 7 + "a")


class ProductInACodePage(unittest.TestCase):
    def test_quelt_opens_its_notes_from_a_folder_whose_name_ends_in_a_trail_byte_backslash(self):
        # C:\\Program files\\表 ends in the byte "\\": the notes lie one separator further.
        install_dir = "C:\\Program files\\\u8868"
        with InstallingIn(self, "ja_JP.UTF-8", "cp932") as s:
            browser = s.to_browser()
            s.set_text(browser.hwnd, FOLDER_NAME, s.ansi("\u8868"))
            s.click(browser.hwnd, IDOK)
            self.assertTrue(s.wait_gone(browser.hwnd))
            self.assertEqual(from_ansi(wait_until(s.edit, s.ansi(install_dir))), install_dir)
            s.finish_in(self, install_dir)
            self.assertTrue(os.path.isfile(os.path.join(s.unix_path(install_dir), "notes.wri")))

            s.start_setup("", exe=s.ansi(install_dir + "\\quelt.exe"))
            window = s.wait_window("Quelt", "Quelt", timeout=30)
            self.assertEqual(from_ansi(s.text(window.hwnd, ID_DIRECTORY)), install_dir)
            open_and_close_notes(self, s, window)
            s.close_window(window.hwnd)


if __name__ == "__main__":
    unittest.main()
