# `make run` on a display (scripts/run-setup.sh), driven like a user at it: Ctrl+C while the
# wizard is up ends the whole run, every program of its prefix included, and a run that installs
# into a typed folder prints where the installation lies. The script makes its own prefix in a
# folder of this scenario; the driver joins that prefix once the script has made it.
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness import DIST, GEN, IDOK, NAME, ROOT, Driver, E2EError, Session, ensure_template, wine_env
from test_shortcut import Installing

DIRECTORY = 101


class MakeRun(Session):
    """run-setup.sh on this session's screen, in a prefix folder of the session's own."""

    def open(self):
        ensure_template()
        self.dir = tempfile.mkdtemp(prefix="quelt-e2e-make-run-")
        self.log = open(os.path.join(self.dir, "wine.log"), "wb")
        self._start_xvfb()
        self.output_path = os.path.join(self.dir, "run.out")
        self.output = open(self.output_path, "wb")
        env = dict(os.environ, DISPLAY=self.display, QUELT_RUN_PREFIX=os.path.join(self.dir, "run"))
        # A copy of the medium: a run writes payload files into the medium's folder.
        medium = os.path.join(self.dir, "medium")
        shutil.copytree(DIST, medium, ignore=shutil.ignore_patterns("*.iso"))
        # Its own session, as a terminal's foreground job: Ctrl+C reaches its whole group.
        # The build tree whose description the scenarios read, so that it names the same product.
        self.run = subprocess.Popen(["bash", os.path.join(ROOT, "scripts", "run-setup.sh"), medium,
                                     os.path.dirname(GEN)],
                                    stdin=subprocess.DEVNULL, stdout=self.output, stderr=subprocess.STDOUT,
                                    env=env, start_new_session=True)
        made = self.wait_output(r"^a fresh prefix for this run: (.*) \(its C: drive", 120)
        self.prefix = made.group(1)
        self.home = os.path.join(self.dir, "run", "home")
        self.env = wine_env(self.prefix, self.home, self.display)
        self.setup_started = True

    def printed(self):
        with open(self.output_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_output(self, pattern, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = re.search(pattern, self.printed(), re.M)
            if found:
                return found
            if self.run.poll() is not None:
                break
            time.sleep(0.2)
        raise E2EError("run-setup.sh did not print %r; it printed: %s" % (pattern, self.printed()))

    def _wine_up(self):
        # The script's Wine is up: the driver joins its server.
        if self._driver is None:
            self._driver = Driver(self.env, self.log)

    def ctrl_c(self):
        """What the terminal does on Ctrl+C: SIGINT to the foreground job's process group."""
        os.killpg(self.run.pid, signal.SIGINT)

    def wait_run_end(self, timeout=60):
        try:
            return self.run.wait(timeout)
        except subprocess.TimeoutExpired:
            raise E2EError("run-setup.sh still runs %d s after Ctrl+C; it printed: %s" % (timeout, self.printed()))

    def prefix_processes(self):
        """The processes whose environment names the run's prefix."""
        found = []
        marker = ("WINEPREFIX=%s\0" % self.prefix).encode()
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if marker in f.read():
                        found.append(int(pid))
            except OSError:
                pass
        return found

    def close(self):
        if self._driver is not None:
            try:
                self._driver.close()
            except Exception:
                pass
            self._driver = None
        if self.run.poll() is None:
            os.killpg(self.run.pid, signal.SIGTERM)
            try:
                self.run.wait(30)
            except subprocess.TimeoutExpired:
                os.killpg(self.run.pid, signal.SIGKILL)
                self.run.wait()
        if getattr(self, "prefix", None):
            subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.output.close()
        super().close()
        shutil.rmtree(self.dir, ignore_errors=True)


class MakeRunInstalling(MakeRun, Installing):
    """The run, with the page helpers of an installation."""

    def __init__(self, test):
        Installing.__init__(self, test)


class CtrlC(unittest.TestCase):
    def test_ctrl_c_on_the_agreement_page_ends_setup_and_wine(self):
        with MakeRunInstalling(self) as s:
            s.next_page("I Agree")
            self.assertTrue(s.prefix_processes(), "the run's programs are seen")
            s.ctrl_c()
            self.assertEqual(s.wait_run_end(), 130, s.printed())
            printed = s.printed()
            self.assertIn("ended by Ctrl+C: every program of this run is stopped", printed)
            self.assertNotIn("keep running", printed)
            self.assertNotIn("SETUP.EXE ended", printed)
            # wineserver -k ends the server and each of its programs; nothing of the prefix stays.
            deadline = time.monotonic() + 30
            while s.prefix_processes() and time.monotonic() < deadline:
                time.sleep(0.2)
            self.assertEqual(s.prefix_processes(), [], "programs of the run stay after Ctrl+C")


class WhereItLies(unittest.TestCase):
    def test_a_typed_folder_is_printed_from_the_uninstall_entry_and_ctrl_c_then_ends_the_run(self):
        with MakeRunInstalling(self) as s:
            typed = "C:\\Typed for the run\\" + NAME
            page = s.next_page("I Agree")
            s.key(page.hwnd, "Enter")
            page = s.next_page("Next")
            s.set_text(page.hwnd, DIRECTORY, typed)
            s.key(page.hwnd, "Enter")
            page = s.wait_page(timeout=20, exclude=s.seen)
            s.seen.append(page)
            if s.button_text(page) != "Finnish":
                page = s.next_page("Finnish", timeout=120)
            s.key(page.hwnd, "Enter")
            box = s.wait_message_box(timeout=60)
            s.answer(box, IDOK)
            unix = os.path.join(s.prefix, "drive_c", "Typed for the run", NAME)
            s.wait_output(r"^the installation: " + re.escape("%s (%s)" % (unix, typed)) + "$", 60)
            self.assertIn("SETUP.EXE ended with exit code 0", s.printed())
            s.wait_output(r"keep running: close them to end the run", 10)
            s.ctrl_c()
            self.assertEqual(s.wait_run_end(), 130, s.printed())


if __name__ == "__main__":
    unittest.main()
