# DLLs planted as an attacker would plant them: every DLL name of the prefix's system folder, beside
# SETUP.EXE on the medium, beside quelt.exe and removeapp.exe in the installation, in the temporary
# directory where the uninstaller's copy runs, and in each program's current directory. Wine is told
# to look for every one of these names as Windows looks for a DLL that is not a known one
# (WINEDLLOVERRIDES name=n,b: the program's folder first). Each program must do its work, and no
# planted DLL may be loaded: a loaded one leaves a marker beside itself (tests/e2e/planted_dll.cpp).
# A control in every such prefix loads one planted name by its bare name and must leave a marker.
# And a DLL the system will not load at all is a failure the setup reports, never a crash.
import glob
import os
import shutil
import sys
import unittest

from harness import DRIVER, IDOK, IDYES, ROOT, E2EError, Session
from harness import NAME, NOT_OUR_PROGRAM, PROPOSED_DIR
from test_product import UNINSTALL_KEY, open_and_close_notes, split_command
from test_shortcut import Installing
from test_versions import FAMILY_95, FAMILY_NT, expected_programs, report_version

sys.path.insert(0, os.path.join(ROOT, "tools", "imagecheck"))
import pe_image  # noqa: E402  (the image reader of the image check)

PLANTED_DLL = os.environ.get("QUELT_PLANTED_DLL", os.path.join(os.path.dirname(DRIVER), "planted.dll"))
BARE_LOAD = os.path.join(os.path.dirname(PLANTED_DLL), "bare_load.exe")
SAFE_SET = ("kernel32", "user32", "gdi32", "advapi32")
WINE_DLL_FOLDERS = ("/usr/lib/i386-linux-gnu/wine/i386-windows", "/usr/lib/wine/i386-windows",
                    "/usr/local/lib/wine/i386-windows", "/opt/wine-stable/lib/wine/i386-windows")
# What Wine's own start-up loads by name before the program's first instruction, besides the imports
# of its core DLLs (wine_preloaded): nothing the program does can keep these out.
WINE_START_UP = {
    "imm32": "Wine's USER32 loads it while the process starts; on Windows it is a known DLL",
}
# The loader's test switch (src/state/system_dlls_win.h): the functions named after its marker in an
# image are answered as missing, as the 95 family, NT 4 and 2000 answer.
SWITCH_MARKER = b"loader test switch, missing:"
SWITCH_SIZE = 160
FALLBACK = ("SetDefaultDllDirectories", "SetDllDirectoryA", "GetFinalPathNameByHandleA")


def switch_missing(path, names=FALLBACK):
    """Writes the test switch into the image at path: names are then missing to its loader."""
    with open(path, "rb") as f:
        image = bytearray(f.read())
    at = image.find(SWITCH_MARKER)
    not_ours = NOT_OUR_PROGRAM.get(os.path.basename(path).lower())
    if at < 0 and not_ours:
        raise unittest.SkipTest(not_ours)
    if at < 0 or image.find(SWITCH_MARKER, at + 1) >= 0:
        raise E2EError("%s holds the loader's switch marker %d times" % (path, image.count(SWITCH_MARKER)))
    words = " ".join(names).encode("ascii")
    room = at + len(SWITCH_MARKER)
    if len(SWITCH_MARKER) + len(words) >= SWITCH_SIZE or any(image[room:at + SWITCH_SIZE]):
        raise E2EError("the switch of %s has no room for %r" % (path, words))
    image[room:room + len(words)] = words
    with open(path, "wb") as f:
        f.write(image)


def wine_preloaded():
    """What Wine's own KERNEL32, USER32, GDI32 and ADVAPI32 import, with the imports of those in
    turn (read from Wine's DLL files), and WINE_START_UP. Wine's loader looks for each of these in
    the program's folder while it starts the program, before the program's first instruction, so
    nothing the program does can keep them out (a program that runs must import the four). On
    Windows the four are known DLLs whose own imports come from the system directory. These names
    are planted in the current directory only; the scenarios print them."""
    folder = next((f for f in WINE_DLL_FOLDERS if os.path.isfile(os.path.join(f, "user32.dll"))), None)
    if folder is None:
        raise E2EError("Wine's DLL folder was not found in %s" % (WINE_DLL_FOLDERS,))
    found, todo = set(), list(SAFE_SET) + list(WINE_START_UP)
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


def system_dll_names(prefix, overridden):
    """Every DLL name of the prefix's system folder, but those the session's overrides already set
    (Wine is told to load none of those at all)."""
    folder = os.path.join(prefix, "drive_c", "windows", "system32")
    names = sorted({n[:-4].lower() for n in os.listdir(folder) if n.lower().endswith(".dll")})
    if len(names) < 100:
        raise E2EError("only %d DLLs in %s" % (len(names), folder))
    return [n for n in names if n not in overridden]


def note(text):
    sys.stderr.write("NOTE: %s\n" % text)
    sys.stderr.flush()


class Planted(Installing):
    """A session whose Wine processes all look for every system DLL name in the program's folder
    first, with the planted DLL under each name in the current directory C:\\work and, but for what
    Wine's start-up loads, in the program's folder (on the medium from the start). switched: the
    medium's SETUP.EXE carries the loader's test switch."""

    def __init__(self, test, mode=None, switched=False):
        super().__init__(test)
        self.mode, self.switched = mode, switched
        self.planted = []

    def open(self):
        Session.open(self)
        for needed in (PLANTED_DLL, BARE_LOAD):
            if not os.path.isfile(needed):
                raise E2EError("no %s (make win)" % needed)
        root = self.medium()
        overrides = self.env.get("WINEDLLOVERRIDES", "")
        overridden = {n.strip().lower() for part in overrides.split(";") for n in part.split("=")[0].split(",")}
        self.names = system_dll_names(self.prefix, overridden)
        preloaded = wine_preloaded()
        self.beside = [n for n in self.names if n not in preloaded]
        left_out = sorted(set(self.names) - set(self.beside))
        note("%d system DLL names planted in the current directory, %d beside each program too; left out "
             "beside it, as Wine's start-up loads them before the program runs: %s (%s)" % (
                 len(self.names), len(self.beside), ", ".join(left_out),
                 "; ".join("%s: %s" % item for item in WINE_START_UP.items())))
        self.cwd = os.path.join(self.prefix, "drive_c", "work")
        os.makedirs(self.cwd)
        self.plant(self.cwd, self.names)
        self.plant(self.medium_dir, self.beside)
        self.env["WINEDLLOVERRIDES"] = overrides + ";%s=n,b" % ",".join(self.names)
        if self.mode:
            report_version(self, self.mode)
        if self.switched:
            switch_missing(os.path.join(self.medium_dir, "SETUP.EXE"))
        self.start_setup(root, cwd="C:\\work")

    def plant(self, folder, names):
        """A copy of the planted DLL under each name."""
        for name in names:
            path = os.path.join(folder, name + ".dll")
            shutil.copyfile(PLANTED_DLL, path)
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

    def control(self, test, name="msimg32"):
        """The control: bare_load.exe beside the planted DLLs loads name by its bare name, and its
        marker appears, so the marker check of this prefix can fire."""
        test.assertEqual(self.markers(), [])
        shutil.copyfile(BARE_LOAD, os.path.join(self.medium_dir, "bare_load.exe"))
        self.start_in_work("D:\\bare_load.exe", name + ".dll")
        test.assertEqual(self.wait_exit(30), 0, "the control loads the planted %s" % name)
        test.assertEqual(self.markers(), [os.path.join(self.medium_dir, name + ".dll.loaded")])


class PlantedDlls(unittest.TestCase):
    def setup_installs(self, mode):
        """SETUP.EXE alone, in a mode where only it is tried."""
        with Planted(self, mode) as s:
            s.main_window(timeout=20)
            s.check_untouched(self)
            page = s.to_shortcut_page()
            folder = expected_programs(s, mode) + "\\" + NAME
            s.finish_and_close(self, page, folder)
            s.check_installed(self, folder)
            s.check_untouched(self)
            s.control(self)

    def all_three_programs(self, mode=None, switched=False):
        """SETUP.EXE installs, quelt.exe runs and opens its notes, removeapp.exe hands the removal to
        its copy in the temporary directory, which removes Quelt: all in one prefix, with every
        system DLL name planted beside each and in the current directory. switched: each program
        carries the loader's test switch (the setup's on the medium, the other two written into the
        installed files, quelt.exe's put back before the removal so that its bytes are the ones placed)."""
        with Planted(self, mode, switched) as s:
            s.main_window(timeout=20)
            s.check_untouched(self)
            page = s.to_shortcut_page()
            folder = expected_programs(s, mode) + "\\" + NAME
            s.finish_and_close(self, page, folder)
            s.check_installed(self, folder)
            s.check_untouched(self)
            install = s.unix_path(s.install_dir)
            temp = s.wine("cmd", "/c", "echo", "%TEMP%").strip()
            s.plant(install, s.beside)
            s.plant(s.unix_path(temp), s.beside)
            program = os.path.join(install, "quelt.exe")
            with open(program, "rb") as f:
                placed = f.read()
            if switched:
                switch_missing(program)
                switch_missing(os.path.join(install, "removeapp.exe"))

            # quelt.exe, and the notes it opens through the shell.
            s.start_in_work(s.install_dir + "\\quelt.exe")
            window = s.wait_window("Quelt", "Quelt", timeout=30)
            s.check_untouched(self)
            open_and_close_notes(self, s, window)
            s.close_window(window.hwnd)
            self.assertEqual(s.wait_exit(20), 0)
            with open(program, "wb") as f:
                f.write(placed)

            # removeapp.exe from the installation hands the removal to its copy in %TEMP%.
            exe, arguments = split_command(s.reg_query(UNINSTALL_KEY)["UninstallString"][1])
            pid = s.start_in_work(exe, arguments)
            s.answer_message_box(IDYES, timeout=30)
            self.assertEqual(s.wait_exit(30), 0)
            rc, rows = s.driver.call("attach", "removeapp-%d.exe" % pid, "--timeout", 10, wait=30)
            self.assertEqual(rc, 0, "the copy in the temporary directory runs")
            box = s.answer_message_box(IDOK, timeout=60)
            # The planted files are not Quelt's: the directory stays with them, and only them.
            self.assertIn(s.install_dir + " (it holds files that " + NAME + " did not install)", box.text)
            self.assertEqual(s.wait_exit(60), 0)
            self.assertEqual(sorted(os.listdir(install)), sorted(n + ".dll" for n in s.beside))
            self.assertEqual(s.reg_query(UNINSTALL_KEY), {})
            s.check_untouched(self)
            s.control(self)

    def test_all_three_programs_load_nothing_planted(self):
        self.all_three_programs()

    def test_all_three_programs_load_nothing_planted_in_win98(self):
        self.all_three_programs("win98")

    def test_all_three_programs_load_nothing_planted_in_winxp(self):
        self.all_three_programs("winxp")

    def test_the_older_systems_fallback_loads_nothing_planted_in_win95(self):
        # Without SetDefaultDllDirectories the search keeps the program's folder: what the
        # programs load by bare name must be in the process already.
        self.all_three_programs("win95", switched=True)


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
                                       "To=" + PROPOSED_DIR + "\\pages\\index.dat\nProgram will exit")
            box = s.answer_message_box(IDOK, timeout=20, caption="Setup error")
            self.assertEqual(s.wait_exit(20), 4, "the copy failed, rolled back")
            # A failed copy takes back the rows it placed before the failing one.
            self.assertFalse(os.path.exists(s.unix_path(PROPOSED_DIR + "\\pages\\text01.tx_")),
                             "the rows before it are taken back")


def add_modes(cls):
    """SETUP.EXE alone in each other Windows version Wine can report, one scenario each."""
    for mode in FAMILY_95 + FAMILY_NT:
        if mode in ("win98", "winxp"):
            continue
        def scenario(self, mode=mode):
            self.setup_installs(mode)
        scenario.__name__ = "test_setup_in_%s_loads_nothing_planted" % mode
        setattr(cls, scenario.__name__, scenario)
    return cls


PlantedDlls = add_modes(PlantedDlls)

if __name__ == "__main__":
    unittest.main()
