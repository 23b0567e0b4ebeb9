"""responsive_bench.py [--write-ms N] [--fsync-ms N] [--plain-only]

Responsiveness benchmark: one whole installation through the wizard, as a user makes it, while a
second driver process in the prefix sends WM_NULL to the main window every 50 ms and times each
answer (qdrive watch). Printed: the longest wait for an answer from the first page to the end of
the run, and how many waits passed 100 ms; once with the medium and the installation on a plain
disk, once on a slow file system made here (tools/bench/slow_fs.py: a FUSE pass-through whose
every write and fsync sleeps). The slow one needs /dev/fuse, root and python3-fusepy, and says so
when it cannot run. Also the seconds of the copy (copy page to shortcut page) and of "Finnish".
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
import harness  # noqa: E402
from harness import DIST, DRIVER, IDOK, Session, hx  # noqa: E402

DESTINATION_BOX = 101
SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's python3-fusepy is installed for it


def slow_fs_missing():
    if not os.path.exists("/dev/fuse"):
        return "no /dev/fuse on this machine"
    if os.geteuid() != 0:
        return "mounting the slow file system needs root"
    probe = subprocess.run([SYSTEM_PYTHON, "-c", "import fusepy"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        return "python3-fusepy is not installed (scripts/install-deps.sh installs it)"
    return None


class BenchSession(Session):
    """The medium on D: and the installation's drive E:, both in one folder: plain, or under the
    slow file system."""

    def __init__(self, name, slow, write_ms, fsync_ms):
        super().__init__(name)
        self.slow, self.write_ms, self.fsync_ms = slow, write_ms, fsync_ms
        self.fs = None

    def prepare_prefix(self):
        top = os.path.join(self.dir, "disk")
        os.makedirs(top)
        if self.slow:
            backing = os.path.join(self.dir, "backing")
            os.makedirs(backing)
            self.fs = subprocess.Popen([SYSTEM_PYTHON, os.path.join(HERE, "slow_fs.py"), backing, top,
                                        "--write-ms", str(self.write_ms), "--fsync-ms", str(self.fsync_ms)],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            deadline = time.monotonic() + 20
            while not os.path.ismount(top):
                if self.fs.poll() is not None or time.monotonic() > deadline:
                    raise harness.E2EError("the slow file system did not mount: %s" %
                                           self.fs.stderr.read().decode(errors="replace").strip())
                time.sleep(0.05)
        medium = os.path.join(top, "medium")
        shutil.copytree(DIST, medium, ignore=shutil.ignore_patterns("*.iso", "text11.tx_", "text12.tx_"))
        os.makedirs(os.path.join(top, "destination"))
        self.medium_dir = medium
        self.add_drive("d", medium)
        self.add_drive("e", os.path.join(top, "destination"))

    def close(self):
        # Wine first (it holds files on the drives), then the mount, then the prefix.
        self._wine_down()
        if self.fs is not None:
            subprocess.run(["umount", os.path.join(self.dir, "disk")], stdin=subprocess.DEVNULL)
            try:
                self.fs.wait(20)
            except subprocess.TimeoutExpired:
                self.fs.kill()
                self.fs.wait()
            self.fs = None
        super().close()


def answer_any_box(s, timeout):
    box = s.message_box(timeout=timeout)
    if box is None:
        return None
    s.answer(box, IDOK if IDOK in box.buttons else box.buttons[0])
    return box


def install(place, slow, write_ms, fsync_ms):
    with BenchSession("responsive-" + place, slow, write_ms, fsync_ms) as s:
        s.start_setup("D:\\", exe="D:\\SETUP.EXE")
        main = s.main_window()
        watcher = subprocess.Popen(["wine", DRIVER, "watch", hx(main.hwnd), "--period", "50"], env=s.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        phases = []  # (seconds from the watch's start, what began then)
        try:
            if watcher.stdout.readline().strip() != b"watching":
                raise harness.E2EError("the watch did not start")
            watch_start = time.monotonic()

            def phase(name):
                phases.append((time.monotonic() - watch_start, name))

            phase("the agreement page")
            agreement = s.wait_page()
            s.click(agreement.hwnd, IDOK)
            phase("the destination page")
            destination = s.wait_page(exclude=[agreement])
            s.set_text(destination.hwnd, DESTINATION_BOX, "E:\\Quelt")
            s.click(destination.hwnd, IDOK)
            phase("Next on the destination page")
            copy = s.wait_page(timeout=60, exclude=[agreement, destination])
            copy_seen = time.monotonic()
            phase("the copy")
            shortcut = s.wait_page(timeout=600, exclude=[agreement, destination, copy])
            copy_seconds = time.monotonic() - copy_seen
            if s.text(shortcut.hwnd, IDOK) != "Finnish":
                raise harness.E2EError("the copy did not end in the shortcut page")
            phase("the shortcut page")
            finish_pressed = time.monotonic()
            s.click(shortcut.hwnd, IDOK)
            phase("Finnish")
            closing = None
            while closing is None or closing.caption != "Setup":
                closing = answer_any_box(s, 120)
                if closing is None:
                    raise harness.E2EError("no closing message after Finnish")
            finish_seconds = time.monotonic() - finish_pressed
            phase("the closing message answered")
            code = s.wait_exit(60)
            out, _ = watcher.communicate(timeout=60)
        finally:
            if watcher.poll() is None:
                watcher.kill()
                watcher.wait()
        lines = [line.split("\t") for line in out.decode(errors="replace").replace("\r", "").split("\n") if line]
        fields = lines[-1] if lines else []
        longs = []
        for line in lines:
            if line[0] == "long":
                began = float(line[1]) / 1000
                during = [name for at, name in phases if at <= began]
                longs.append("%.0f ms from %.1f s (during %s)" % (float(line[2]), began,
                                                                during[-1] if during else "the start"))
        if code != 0 or len(fields) != 4 or fields[0] != "watch":
            raise harness.E2EError("the run or the watch failed: exit %s, %r" % (code, out))
        sends, longest, over = int(fields[1]), float(fields[2]), int(fields[3])
        installed = os.path.join(s.dir, "backing" if slow else "disk", "destination", "Quelt", "quelt.exe")
        if not os.path.isfile(installed):
            raise harness.E2EError("the installation is not on the drive: %s" % installed)
        return sends, longest, over, copy_seconds, finish_seconds, longs


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--write-ms", type=float, default=10)
    parser.add_argument("--fsync-ms", type=float, default=1000)
    parser.add_argument("--plain-only", action="store_true")
    args = parser.parse_args()
    print("machine: %d cores, load %s" % (os.cpu_count(), " ".join(open("/proc/loadavg").read().split()[:3])))
    print("WM_NULL to the main window every 50 ms from a second process, over a whole installation")
    print("%-44s %7s %12s %9s %9s %9s" % ("place", "sends", "longest ms", ">100 ms", "copy s", "Finnish s"))
    places = [("plain disk", False)]
    missing = None if not args.plain_only else "not asked for (--plain-only)"
    missing = missing or slow_fs_missing()
    if missing is None:
        places.append(("slow disk (write +%g ms, fsync +%g ms)" % (args.write_ms, args.fsync_ms), True))
    status = 0
    for place, slow in places:
        try:
            sends, longest, over, copy_s, finish_s, longs = install(place.split()[0], slow, args.write_ms, args.fsync_ms)
        except Exception as e:  # a failed run is reported, the other place still runs
            print("%-44s failed: %s" % (place, e))
            status = 1
            continue
        print("%-44s %7d %12.1f %9d %9.2f %9.2f   (limit 100 ms: %s)" % (
            place, sends, longest, over, copy_s, finish_s, "within" if longest <= 100 else "OVER"))
        for wait in longs[:10]:
            print("    a wait of %s" % wait)
    if missing is not None:
        print("slow disk: not measured: %s" % missing)
    return status


if __name__ == "__main__":
    sys.exit(main())
