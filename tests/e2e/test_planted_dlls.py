# DLLs planted as an attacker would plant them: beside SETUP.EXE on the medium, beside quelt.exe and
# removeapp.exe in the installation, in the temporary directory where the uninstaller's copy runs,
# and in each program's current directory. Wine is told to look for every one of these names as
# Windows looks for a DLL that is not a known one (WINEDLLOVERRIDES name=n,b: the program's folder
# first). Each program must do its work, and no planted DLL may be loaded: a loaded one leaves a
# marker beside itself (tests/e2e/planted_dll.cpp). And a DLL the system will not load at all is a
# failure the setup reports, never a crash.
import glob
import os
import shutil
import sys
import unittest

from harness import DRIVER, IDOK, IDYES, ROOT, E2EError, Session
from test_product import UNINSTALL_KEY, open_and_close_notes, split_command
from test_shortcut import COMMON_PROGRAMS, Installing
from test_versions import FAMILY_95, FAMILY_NT, expected_programs, report_version

sys.path.insert(0, os.path.join(ROOT, "tools", "imagecheck"))
import pe_image  # noqa: E402  (the image reader of the image check)

PLANTED_DLL = os.environ.get("QUELT_PLANTED_DLL", os.path.join(os.path.dirname(DRIVER), "planted.dll"))
# Every DLL the three programs import or load, then DLLs that the system's own DLLs load by name
# while they run.
NAMES = ("kernel32", "user32", "gdi32", "advapi32", "comctl32", "lz32", "msvcrt", "ole32", "shell32",
         "uxtheme", "version", "dwmapi", "propsys", "cryptbase", "userenv", "apphelp", "oleacc", "clbcatq")
SAFE_SET = ("kernel32", "user32", "gdi32", "advapi32")
WINE_DLL_FOLDERS = ("/usr/lib/i386-linux-gnu/wine/i386-windows", "/usr/lib/wine/i386-windows",
                    "/usr/local/lib/wine/i386-windows", "/opt/wine-stable/lib/wine/i386-windows")


def wine_preloaded():
    """What Wine's own KERNEL32, USER32, GDI32 and ADVAPI32 import, with the imports of those in
    turn (read from Wine's DLL files). Wine's loader looks for each of these in the program's folder
    while it loads the program, before the program's first instruction, so nothing the program does
    can keep them out (a program that runs must import the four). On Windows the four are known
    DLLs whose own imports come from the system directory. These names are planted in the current
    directory only; the scenarios print them."""
    folder = next((f for f in WINE_DLL_FOLDERS if os.path.isfile(os.path.join(f, "user32.dll"))), None)
    if folder is None:
        raise E2EError("Wine's DLL folder was not found in %s" % (WINE_DLL_FOLDERS,))
    found, todo = set(), list(SAFE_SET)
    while todo:
        name = todo.pop()
        if name in found:
            continue
        found.add(name)
        path = os.path.join(folder, name + ".dll")
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            imported = pe_image.Image(f.read()).imports()
        todo.extend(dll.lower()[:-4] for dll, _, _ in imported if dll.lower().endswith(".dll"))
    return found


def note(text):
    sys.stderr.write("NOTE: %s\n" % text)
    sys.stderr.flush()


class Planted(Installing):
    """A session whose Wine processes all look for NAMES in the program's folder first, with the
    planted DLL under each name in the current directory C:\\work, and, where planting there can
    be told apart from Wine's own loading, in the program's folder (on the medium from the start)."""

    def __init__(self, test, mode=None):
        super().__init__(test)
        self.mode = mode
        self.planted = []

    def open(self):
        Session.open(self)
        if not os.path.isfile(PLANTED_DLL):
            raise E2EError("no planted DLL at %s (make win)" % PLANTED_DLL)
        root = self.medium()
        preloaded = wine_preloaded()
        self.beside = [n for n in NAMES if n not in preloaded]
        note("in the current directory: %s; beside the program too: %s" % (", ".join(NAMES), ", ".join(self.beside)))
        self.cwd = os.path.join(self.prefix, "drive_c", "work")
        os.makedirs(self.cwd)
        self.plant(self.cwd, NAMES)
        self.plant(self.medium_dir, self.beside)
        self.env["WINEDLLOVERRIDES"] += ";%s=n,b" % ",".join(NAMES)
        if self.mode:
            report_version(self, self.mode)
        self.start_setup(root, cwd="C:\\work")

    def plant(self, folder, names):
        for name in names:
            path = os.path.join(folder, name + ".dll")
            shutil.copy(PLANTED_DLL, path)
            self.planted.append(path)

    def markers(self):
        """Every marker a planted DLL left, wherever it was planted."""
        folders = set(os.path.dirname(p) for p in self.planted)
        return sorted(m for folder in folders for m in glob.glob(os.path.join(folder, "*.loaded")))

    def check_untouched(self, test):
        test.assertEqual(self.markers(), [], "no planted DLL is loaded")
        test.assertEqual([p for p in self.planted if not os.path.isfile(p)], [], "the planted DLLs are still there")

    def start_in_work(self, exe, arguments=""):
        return self.start_setup(arguments, exe=exe, cwd="C:\\work")


class PlantedDlls(unittest.TestCase):
    def setup_installs(self, mode):
        with Planted(self, mode) as s:
            s.main_window(timeout=20)
            s.check_untouched(self)
            page = s.to_shortcut_page()
            folder = expected_programs(s, mode) + "\\Quelt"
            s.finish_and_close(self, page, folder)
            s.check_installed(self, folder)
            s.check_untouched(self)

    def test_quelt_and_both_uninstallers_load_nothing_planted(self):
        with Planted(self) as s:
            page = s.to_shortcut_page()
            s.finish_and_close(self, page, COMMON_PROGRAMS + "\\Quelt")
            install = s.unix_path(s.install_dir)
            temp = s.wine("cmd", "/c", "echo", "%TEMP%").strip()
            s.plant(install, s.beside)
            s.plant(s.unix_path(temp), s.beside)

            # quelt.exe, and the notes it opens through the shell.
            s.start_in_work(s.install_dir + "\\quelt.exe")
            window = s.wait_window("Quelt", "Quelt", timeout=30)
            s.check_untouched(self)
            open_and_close_notes(self, s, window)
            s.close_window(window.hwnd)
            self.assertEqual(s.wait_exit(20), 0)

            # removeapp.exe from the installation hands the removal to its copy in %TEMP%.
            exe, arguments = split_command(s.reg_query(UNINSTALL_KEY)["UninstallString"][1])
            pid = s.start_in_work(exe, arguments)
            s.answer_message_box(IDYES, timeout=30)
            self.assertEqual(s.wait_exit(30), 0)
            rc, rows = s.driver.call("attach", "removeapp-%d.exe" % pid, "--timeout", 10, wait=30)
            self.assertEqual(rc, 0, "the copy in the temporary directory runs")
            box = s.answer_message_box(IDOK, timeout=60)
            # The planted files are not Quelt's: the directory stays with them, and only them.
            self.assertIn(s.install_dir + " (it holds files that Quelt did not install)", box.text)
            self.assertEqual(s.wait_exit(60), 0)
            self.assertEqual(sorted(os.listdir(install)), sorted(n + ".dll" for n in s.beside))
            self.assertEqual(s.reg_query(UNINSTALL_KEY), {})
            s.check_untouched(self)


class MissingDll(unittest.TestCase):
    def test_an_lz32_the_system_will_not_load_is_a_copy_failure_never_a_crash(self):
        class Disabled(Installing):
            def open(self):
                Session.open(self)
                root = self.medium()
                self.env["WINEDLLOVERRIDES"] += ";lz32=d"  # Wine then loads no lz32.dll at all
                self.start_setup(root)

        with Disabled(self) as s:
            page = s.next_page("I Agree")
            s.key(page.hwnd, "Enter")
            page = s.next_page("Next")
            s.key(page.hwnd, "Enter")
            # The first expanded row is the first that needs the LZ functions.
            box = s.answer_message_box(IDOK, timeout=60, caption="Error")
            self.assertEqual(box.text, "Unable to copy a file:\nFrom=D:\\index.da_\n"
                                       "To=C:\\Program files\\Quelt\\pages\\index.dat\nProgram will exit")
            box = s.answer_message_box(IDOK, timeout=20, caption="Setup error")
            self.assertEqual(s.wait_exit(20), 4, "the copy failed, rolled back")
            # A failed copy takes back the rows it placed before the failing one.
            self.assertFalse(os.path.exists(s.unix_path("C:\\Program files\\Quelt\\pages\\text01.tx_")),
                             "the rows before it are taken back")


def add_modes(cls):
    """SETUP.EXE in each Windows version Wine can report, one scenario each."""
    for mode in FAMILY_95 + FAMILY_NT:
        def scenario(self, mode=mode):
            self.setup_installs(mode)
        scenario.__name__ = "test_setup_in_%s_loads_nothing_planted" % mode
        setattr(cls, scenario.__name__, scenario)
    return cls


PlantedDlls = add_modes(PlantedDlls)

if __name__ == "__main__":
    unittest.main()
