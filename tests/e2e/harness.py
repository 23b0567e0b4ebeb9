# End-to-end sessions: one fresh Wine prefix and one Xvfb screen per scenario, SETUP.EXE in
# it, and qdrive.exe beside it acting as the user. Standard library only.
"""Per-scenario session for the end-to-end tests.

    with Session("agreement") as s:
        s.start_setup(s.medium())          # SETUP.EXE from a copy of dist/ on D:, argument D:\\
        page = s.wait_page()
        s.click(page.hwnd, IDOK)
        ...
        self.assertEqual(s.wait_exit(), 0)

Environment: QUELT_DIST (the setup medium, default dist/), QUELT_DRIVER (qdrive.exe, default
build/win/tests/e2e/qdrive.exe), WINE_TEMPLATE (the booted template prefix, default
build/wine-template), QUELT_ARTIFACTS (default artifacts/), QUELT_GEN (the generated folder of the
build that made the medium, default build/win/gen: the staged files and the product's figures),
QUELT_PREFIX_LOG (a file that gets one JSON line per session: the bytes and seconds its prefix took
to make), QUELT_WINEDEBUG (Wine's debug channels in the sessions, default fixme-all: Wine's errors
in each session's log).
"""
import collections
import errno
import json
import os
import re
import selectors
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DIST = os.path.abspath(os.environ.get("QUELT_DIST", os.path.join(ROOT, "dist")))
DRIVER = os.path.abspath(os.environ.get("QUELT_DRIVER", os.path.join(ROOT, "build/win/tests/e2e/qdrive.exe")))
TEMPLATE = os.path.abspath(os.environ.get("WINE_TEMPLATE", os.path.join(ROOT, "build/wine-template")))
ARTIFACTS = os.path.abspath(os.environ.get("QUELT_ARTIFACTS", os.path.join(ROOT, "artifacts")))
# The Windows build's generated folder: the staged product files (originals/), the row
# checks and the product's description as the build read it (product.json).
GEN = os.path.abspath(os.environ.get("QUELT_GEN", os.path.join(ROOT, "build", "win", "gen")))


def _product():
    try:
        with open(os.path.join(GEN, "product.json")) as f:
            return json.load(f)
    except OSError:
        return {}


# What the tests take from the product instead of the sample's figures: "name",
# "publisher", "version", "support", "required_kb" and "sample" (the build's product is
# the generated sample, whose own files the sample's checks may look into).
PRODUCT = _product()
REQUIRED_KB = PRODUCT.get("required_kb", 0)
# Every name the setup takes from the description, as the scenarios look for it: the display
# name (the proposed folders, the keys, the first link, the shell's folder window) and the texts
# the setup builds around it.
NAME = PRODUCT.get("name", "")
PROPOSED_DIR = "C:\\Program files\\" + NAME
UNINSTALL_SUBKEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + NAME
UNINSTALL_KEY = "HKLM\\" + UNINSTALL_SUBKEY
APP_PATH_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + NAME
JOURNAL_KEY = "HKLM\\Software\\" + NAME + " setup journal"
LINK_NAME = NAME + ".lnk"
SUCCESS_TEXT = NAME + " software was successfully installed"
PAYLOAD_FOLDER_PREFIX = NAME + "Setup."
IS_SAMPLE_PRODUCT = PRODUCT.get("sample", False)
NOT_THE_SAMPLE = "SKIPPED: checks the sample product's own programs; this build installs a vendor's product folder"


def _own_uninstaller():
    """Whether the staged removeapp.exe is the setup's uninstaller (its question is in it), not
    a vendor's program of that name."""
    try:
        with open(os.path.join(GEN, "originals", "removeapp.exe"), "rb") as f:
            return b" and all of its components?" in f.read()
    except OSError:
        return False


OWN_UNINSTALLER = _own_uninstaller()
# The programs a scenario starts that only the sample's (or the setup's own) files hold: a
# scenario that starts one of another product is skipped there, saying why.
NOT_OUR_PROGRAM = {"removeapp.exe": None if OWN_UNINSTALLER else
                   "SKIPPED: runs removeapp.exe, which in this product folder is the vendor's program, not the "
                   "setup's uninstaller",
                   "quelt.exe": None if IS_SAMPLE_PRODUCT else
                   "SKIPPED: runs quelt.exe, whose window the scenarios know only in the sample product"}

IDOK, IDCANCEL, IDRETRY, IDYES, IDNO = 1, 2, 4, 6, 7
WM_CLOSE, WM_COMMAND, WM_TIMER = 0x0010, 0x0111, 0x0113
EXIT_COMMAND = 300

Window = collections.namedtuple("Window", "hwnd cls title visible owner pid left top right bottom")
Control = collections.namedtuple("Control", "hwnd id cls text style visible enabled x y cx cy")
Focus = collections.namedtuple("Focus", "hwnd id cls active foreground")
Rect = collections.namedtuple("Rect", "left top right bottom")
MessageBox = collections.namedtuple("MessageBox", "hwnd caption text buttons owner")
ListItem = collections.namedtuple("ListItem", "index image selected focused text")
ComboItem = collections.namedtuple("ComboItem", "index text selected")


class E2EError(AssertionError):
    """Something the user should have seen did not happen (or the driver could not act)."""


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x" and i + 3 < len(text):
                out.append(chr(int(text[i + 2:i + 4], 16)))
                i += 4
                continue
            out.append({"t": "\t", "r": "\r", "n": "\n", "\\": "\\"}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def wine_exceptions(log_text):
    """What the Wine log tells of each unhandled exception: the fault, the process and thread it
    stopped, and the first frames of its backtrace (winedbg writes them into the log)."""
    lines = log_text.splitlines()
    found = []
    for at, line in enumerate(lines):
        if not line.startswith("wine: Unhandled") and not line.startswith("wine: Call from"):
            continue
        told = line[len("wine: "):].split(", starting debugger")[0]
        frames, process, thread = [], None, None
        for later in lines[at + 1:]:
            if later.startswith("wine: Unhandled"):
                break
            frame = re.match(r"^\s*(=>)?\s*\d+ 0x[0-9a-f]+ (.*)$", later)
            if frame and len(frames) < 4:
                frames.append(frame.group(2).split(" (0x")[0].strip())
            owner = re.match(r"^([0-9a-f]{8}) (.*)$", later)
            if owner:
                process = owner.group(2).strip()
            if "<==" in later and process:
                thread = process
            if later.startswith("System information:"):
                break
        if thread:
            told += " in %s" % thread
        if frames:
            told += "; backtrace: %s" % " | ".join(frames)
        found.append(told)
    return found


def x_errors(log_text):
    """The X protocol errors in a Wine log, one line each: Xlib's own handler prints them and
    then ends the process with code 1, windows and all."""
    lines = log_text.splitlines()
    found = []
    for at, line in enumerate(lines):
        if line.startswith("X Error of failed request"):
            facts = [l.strip() for l in lines[at + 1:at + 3] if l.startswith("  ")]
            found.append("; ".join([line.strip()] + facts))
    return found


def backtrace_pending(log_text):
    """Whether a fault's debugger has not yet written its whole backtrace into the log."""
    at = log_text.rfind("starting debugger")
    return at >= 0 and "System information:" not in log_text[at:]


def hx(hwnd):
    return "0x%08X" % hwnd


def wine_env(prefix, home, display=None):
    env = dict(os.environ)
    # Wine's own errors go into the session's log (what a program that ended without a word met:
    # no display, a DLL that would not load); QUELT_WINEDEBUG sets other channels.
    env.update(WINEARCH="win32", WINEPREFIX=prefix, HOME=home, WINEDEBUG=os.environ.get("QUELT_WINEDEBUG", "fixme-all"),
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    if display is not None:
        env["DISPLAY"] = display
    return env


def _template_form():
    """The form a booted template must have (WINE_TEMPLATE_FORM of scripts/wine-env.sh)."""
    with open(os.path.join(ROOT, "scripts", "wine-env.sh")) as f:
        for line in f:
            if line.startswith("WINE_TEMPLATE_FORM="):
                return line.split("=", 1)[1].strip().strip('"')
    return None


def ensure_template():
    """Boots the template prefix once, and again when it has another form (scripts/wine-env.sh
    wine_template)."""
    try:
        with open(os.path.join(TEMPLATE, ".ready")) as f:
            ready = f.read().strip()
    except OSError:
        ready = None
    if ready != _template_form():
        subprocess.run(["bash", "-c", 'source "$1/scripts/wine-env.sh"; wine_template "$2"', "_", ROOT, TEMPLATE],
                       check=True, stdin=subprocess.DEVNULL)
    if not os.path.exists(os.path.join(TEMPLATE, TEMPLATE_RECORD)):
        record_template(os.path.join(TEMPLATE, "prefix"), os.path.join(TEMPLATE, TEMPLATE_RECORD))


# ---- prefixes ----
# A prefix is the template's folders made afresh and its files hard-linked, except the files that
# Wine or a scenario may write in place: those are real copies. Measured (inode, time and size of
# every file of a copied prefix before and after a whole installation and a quiet uninstall):
# Wine replaced the three registry files by rename and wrote no other existing file; the whole
# suite then ran on linked prefixes with template_damage() finding nothing. The user folders,
# ProgramData and the .ini files are copied too, being where programs keep what they change. A
# file replaced by rename or deleted leaves the template's inode alone, and new files go into
# the prefix's own folders.
TEMPLATE_RECORD = ".files"
OWN_COPIES = ("system.reg", "user.reg", "userdef.reg", ".update-timestamp", "drive_c/users/", "drive_c/ProgramData/",
              "drive_c/windows/win.ini", "drive_c/windows/system.ini")


def _own_copy(relative):
    return any(relative == c or (c.endswith("/") and relative.startswith(c)) for c in OWN_COPIES)


def _file_facts(st):
    return [st.st_size, st.st_mtime_ns, st.st_mode]


def record_template(prefix, record):
    """Writes size, time and mode of every linked file of the template, for template_damage()."""
    facts = {}
    for folder, _, files in os.walk(prefix):
        for name in files:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, prefix)
            st = os.lstat(path)
            if not _own_copy(relative) and not os.path.islink(path):
                facts[relative] = _file_facts(st)
    work = record + ".tmp%d" % os.getpid()
    with open(work, "w") as f:
        json.dump(facts, f)
    os.replace(work, record)


def new_prefix(template, prefix):
    """Makes prefix from the template: folders and symbolic links afresh, files hard-linked or
    copied (OWN_COPIES). Returns the bytes this process wrote for it."""
    written = _written_bytes()
    for folder, dirs, files in os.walk(template):
        relative = os.path.relpath(folder, template)
        target = prefix if relative == "." else os.path.join(prefix, relative)
        os.mkdir(target)
        shutil.copystat(folder, target)
        for name in dirs + files:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                os.symlink(os.readlink(path), os.path.join(target, name))
                if name in dirs:
                    dirs.remove(name)  # a link to a folder is not walked into
            elif name in files:
                rel = name if relative == "." else os.path.join(relative, name)
                if _own_copy(rel):
                    shutil.copy2(path, os.path.join(target, name))
                else:
                    try:
                        os.link(path, os.path.join(target, name))
                    except OSError as e:
                        # A prefix on another file system (the copy benchmark's RAM disk) gets copies.
                        if e.errno != errno.EXDEV:
                            raise
                        shutil.copy2(path, os.path.join(target, name))
    return _written_bytes() - written


def template_damage(template, prefix):
    """The template's files that a run in prefix changed through a shared link (written in place,
    or its mode changed): each one is a file that OWN_COPIES must name."""
    try:
        with open(os.path.join(os.path.dirname(template), TEMPLATE_RECORD)) as f:
            facts = json.load(f)
    except OSError:
        return []
    damaged = []
    for relative, known in facts.items():
        try:
            st = os.lstat(os.path.join(template, relative))
        except OSError:
            damaged.append(relative + " (gone)")
            continue
        if _file_facts(st) != known:
            damaged.append(relative)
    return damaged


def renew_damaged_template():
    """Before scenarios run side by side: a template that an earlier run changed through a link
    is booted again (and the files are named, for OWN_COPIES)."""
    ensure_template()
    damaged = template_damage(os.path.join(TEMPLATE, "prefix"), None)
    if damaged:
        print("the Wine template was changed through a prefix's links (%s); booting it again" % damaged[:5])
        shutil.rmtree(TEMPLATE)
        ensure_template()


def _written_bytes():
    """Bytes this process has caused to be written to storage so far (Linux task accounting)."""
    try:
        with open("/proc/self/io") as f:
            for line in f:
                if line.startswith("write_bytes:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class Image:
    """A screenshot as RGB rows (read from the PPM that import writes)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @classmethod
    def from_ppm(cls, blob):
        fields = []
        pos = 0
        while len(fields) < 4:
            while blob[pos:pos + 1].isspace():
                pos += 1
            if blob[pos:pos + 1] == b"#":
                pos = blob.index(b"\n", pos) + 1
                continue
            end = pos
            while not blob[end:end + 1].isspace():
                end += 1
            fields.append(blob[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise ValueError("not an 8-bit P6 picture")
        width, height = int(fields[1]), int(fields[2])
        pos += 1
        return cls(width, height, blob[pos:pos + width * height * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop_rows(self, top, bottom):
        return [[self.pixel(x, y) for x in range(self.width)] for y in range(top, bottom)]

    def save_png(self, path):
        raw = bytearray()
        stride = self.width * 3
        for y in range(self.height):
            raw.append(0)
            raw += self.data[y * stride:(y + 1) * stride]

        def chunk(kind, payload):
            return (struct.pack(">I", len(payload)) + kind + payload +
                    struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) +
                    chunk(b"IEND", b""))


class Driver:
    """One qdrive.exe in serve mode: one tab-separated command a line, answers up to "@end rc"."""

    def __init__(self, env, log):
        self.proc = subprocess.Popen(["wine", DRIVER, "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=log, env=env)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.proc.stdout, selectors.EVENT_READ)
        self.buffer = b""

    def _line(self, deadline):
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not self.selector.select(left):
                raise E2EError("the driver did not answer in time")
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise E2EError("the driver ended")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode("latin-1").rstrip("\r")

    def call(self, *words, wait=30):
        line = "\t".join(str(w) for w in words)
        if "\n" in line:
            raise ValueError("a driver word may not hold a line feed")
        self.proc.stdin.write(line.encode("latin-1") + b"\n")
        self.proc.stdin.flush()
        deadline = time.monotonic() + wait
        rows = []
        while True:
            fields = self._line(deadline).split("\t")
            if fields[0] == "@end":
                rc = int(fields[1])
                if rc == 2:
                    raise ValueError("driver usage: %r" % (words,))
                return rc, rows
            rows.append([fields[0]] + [unescape(f) for f in fields[1:]])

    def close(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write(b"quit\n")
                self.proc.stdin.close()
                self.proc.wait(5)
            except (OSError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()
        self.selector.close()
        self.proc.stdout.close()


def _window(row):
    return Window(int(row[1], 16), row[2], row[3], row[4] == "1", int(row[5], 16), int(row[6]),
                  *(int(v) for v in row[7:11]))


class Session:
    """A fresh prefix, a fresh X screen, the driver, and SETUP.EXE once started."""

    def __init__(self, name, width=1024, height=768, keep=False, root=None):
        """root: a folder to make the prefix in (emptied first, kept afterwards) instead of a
        temporary one."""
        self.name = name.replace("/", "_")
        self.width, self.height = width, height
        self.keep = keep or root is not None
        self.root = root
        self.dir = None
        self.xvfb = self.server = self._driver = None
        self.exit_code = None
        self.setup_started = False
        self.main = None

    # ---- life cycle ----

    def __enter__(self):
        try:
            self.open()
        except BaseException:
            # A scenario that fails while its session opens (the program's first window never
            # came) keeps what a failure keeps.
            if self.xvfb is not None:
                self._save_failure_quietly()
            self.close()
            raise
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None and self.xvfb is not None:
            self._save_failure_quietly()
        self.close()
        return False

    def _save_failure_quietly(self):
        try:
            self.save_failure()
        except Exception as e:  # the screen or the driver may already be gone
            print("no failure screen or window list: %s" % e)

    def open(self):
        ensure_template()
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
            os.makedirs(self.root)
            self.dir = os.path.abspath(self.root)
        else:
            self.dir = tempfile.mkdtemp(prefix="quelt-e2e-%s-" % self.name[-40:])
        self.prefix = os.path.join(self.dir, "prefix")
        self.home = os.path.join(self.dir, "home")
        os.makedirs(self.home)
        started = time.monotonic()
        if self.keep:
            # A kept prefix outlives the check of the template in close(): it shares no file.
            copy = subprocess.Popen(["cp", "-a", os.path.join(TEMPLATE, "prefix"), self.prefix])
            _, status, usage = os.wait4(copy.pid, 0)
            copy.returncode = os.waitstatus_to_exitcode(status)
            if copy.returncode != 0:
                raise E2EError("the template could not be copied")
            self.setup_bytes = usage.ru_oublock * 512
        else:
            self.setup_bytes = new_prefix(os.path.join(TEMPLATE, "prefix"), self.prefix)
        self.setup_seconds = time.monotonic() - started
        self.prepare_prefix()
        self.log = open(self._log_path(), "wb")
        self._start_xvfb()
        self.env = wine_env(self.prefix, self.home, self.display)

    def _log_path(self):
        """Where the Wine log of this session goes: kept after the session in the run's logs
        (e2e-logs/wine/), so that a scenario that fails, in the session or after it, has Wine's
        own messages of every process of its prefix (a crash's backtrace among them)."""
        folder = os.path.join(ARTIFACTS, "e2e-logs", "wine")
        os.makedirs(folder, exist_ok=True)
        base = os.path.join(folder, self.name[-120:])
        path, n = base + ".log", 1
        while True:
            try:
                os.close(os.open(path, os.O_CREAT | os.O_EXCL | os.O_WRONLY))
                return path
            except FileExistsError:
                n += 1
                path = "%s.%d.log" % (base, n)

    # Wine starts on first use, not in open(): Wine's mount manager reads the drive letters
    # once when it starts, so drives mapped before that (medium(), add_drive()) are seen.
    def _wine_up(self):
        if self._driver is not None:
            return
        # A persistent server in the foreground, so that its pid is ours to wait on.
        self.server = subprocess.Popen(["wineserver", "-f", "-p"], env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=self.log, stderr=self.log)
        # The desktop and Wine's services start here, away from the driver's pipes. The driver
        # waits up to 120 s for the desktop's display and says so: the bound here is beyond that.
        subprocess.run(["wine", DRIVER, "warmup"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=self.log, timeout=150, check=True)
        self._driver = Driver(self.env, self.log)

    def wait_backtraces(self, timeout=60):
        """Waits (bounded) for the debugger of a fault to finish its backtrace in the log, so that
        stopping Wine does not cut it off; returns the log's text."""
        deadline = time.monotonic() + timeout
        while True:
            self.log.flush()
            with open(self.log.name, "rb") as f:
                text = f.read().decode("latin-1")
            if not backtrace_pending(text) or time.monotonic() > deadline:
                return text
            time.sleep(0.2)

    def wine_log_faults(self):
        """What the session's Wine log holds of processes that ended without a word (an X error,
        an unhandled exception), for a message of a window that never came or went away."""
        if not getattr(self, "log", None):
            return ""
        self.log.flush()
        with open(self.log.name, "rb") as f:
            text = f.read().decode("latin-1")
        faults = x_errors(text) + wine_exceptions(text)
        return "; the Wine log holds: %s" % " | ".join(faults) if faults else ""

    def _wine_down(self):
        if self._driver is not None:
            try:
                if self.setup_started:
                    self._driver.call("kill", wait=10)
            except Exception:
                pass
            self._driver.close()
            self._driver = None
        if self.server is not None:
            # The server writes the registry back to the prefix when it is told to end.
            subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            try:
                self.server.wait(15)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
            self.server = None

    @property
    def driver(self):
        """The qdrive.exe of this session (Wine starts here if it has not yet)."""
        self._wine_up()
        return self._driver

    def prepare_prefix(self):
        """Runs with the fresh prefix in place, before Wine starts in it: the place for drives
        (add_drive, medium) and files a scenario needs. Wine's drive list (GetLogicalDriveStrings)
        holds only the drives that exist when its server starts; a drive added later is reachable
        by path but missing from that list."""

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                      "%dx%dx24" % (self.width, self.height), "-nolisten", "tcp"],
                                     pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=self.log)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            sel = selectors.DefaultSelector()
            sel.register(read_end, selectors.EVENT_READ)
            ready = sel.select(deadline - time.monotonic())
            sel.close()
            if not ready:
                break
            chunk = os.read(read_end, 64)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise E2EError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def close(self):
        self._wine_down()
        if self.xvfb is not None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
            self.xvfb = None
        if getattr(self, "log", None):
            self.log.close()
            self.log = None
        damaged = []
        if self.dir and os.path.isdir(getattr(self, "prefix", "")):
            damaged = template_damage(os.path.join(TEMPLATE, "prefix"), self.prefix)
            self._log_prefix_cost()
        if self.dir and not self.keep:
            for letter in "defghijklmnopqrstuvwxy":  # drives may point at mounts the test made
                path = os.path.join(self.prefix, "dosdevices", letter + ":")
                if os.path.islink(path):
                    os.unlink(path)
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None
        if damaged:
            raise E2EError("the template's files %s were changed through a prefix's links (in this scenario or "
                           "one beside it): name them in OWN_COPIES and boot the template again" % damaged[:5])

    def _log_prefix_cost(self):
        """With QUELT_PREFIX_LOG set, one JSON line for this scenario: what its prefix cost to
        make, and what the prefix holds of its own at the end (files not shared with the template)."""
        log = os.environ.get("QUELT_PREFIX_LOG")
        if not log or not hasattr(self, "setup_bytes"):
            return
        own = 0
        for folder, _, files in os.walk(self.prefix):
            for name in files:
                st = os.lstat(os.path.join(folder, name))
                if st.st_nlink == 1:
                    own += st.st_blocks * 512
        with open(log, "a") as f:
            f.write(json.dumps({"name": self.name, "setup_bytes": self.setup_bytes,
                                "setup_seconds": round(self.setup_seconds, 3), "own_bytes_at_end": own}) + "\n")

    def save_failure(self):
        folder = os.path.join(ARTIFACTS, "e2e-failures")
        os.makedirs(folder, exist_ok=True)
        # Wine's own messages of the scenario (what a program met that it could not say), first:
        # the screen and the window list below need a display and a driver that may be gone.
        if getattr(self, "log", None):
            self.log.flush()
            shutil.copyfile(self.log.name, os.path.join(folder, self.name + ".wine.log"))
            print("Wine log: %s" % self.log.name)
        path = os.path.join(folder, self.name + ".png")
        self.screenshot(path)
        print("failure screen: %s" % path)
        with open(os.path.join(folder, self.name + ".windows.txt"), "w") as f:
            for w in self.windows():
                f.write("%s\n" % (w,))
                for c in self.controls(w.hwnd):
                    f.write("    %s\n" % (c,))

    # ---- the program ----

    def wine(self, *args, check=True, timeout=60):
        """Runs a Wine command in this prefix and returns its output (bytes decoded as latin-1)."""
        self._wine_up()
        done = subprocess.run(["wine"] + list(args), env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=timeout)
        if check and done.returncode != 0:
            raise E2EError("wine %s failed with %d" % (" ".join(args), done.returncode))
        return done.stdout.decode("latin-1")

    def add_drive(self, letter, directory):
        """Maps a Unix folder as a drive letter; returns its root such as D:\\.

        Before SETUP.EXE starts only: Wine is restarted if it runs already, since its mount
        manager takes the drive letters in once."""
        if self.setup_started:
            raise E2EError("map drives before SETUP.EXE starts")
        self._wine_down()
        link = os.path.join(self.prefix, "dosdevices", letter.lower() + ":")
        if os.path.lexists(link):
            os.unlink(link)
        os.symlink(os.path.abspath(directory), link)
        return letter.upper() + ":\\"

    def medium(self, letter="d", source=None):
        """A private copy of the setup medium (dist/) on its own drive; returns the drive root."""
        folder = os.path.join(self.dir, "medium")
        if not os.path.isdir(folder):
            # The medium's files only: the CD image beside them is read by no scenario.
            shutil.copytree(source or DIST, folder, ignore=shutil.ignore_patterns("*.iso"))
        self.medium_dir = folder
        return self.add_drive(letter, folder)

    def set_windows_version(self, version):
        self.wine("reg", "add", "HKCU\\Software\\Wine", "/v", "Version", "/d", version, "/f")

    def reg_query(self, key, value=None):
        """Values of a registry key as {name: (type, data)}; {} when the key or value is missing."""
        args = ["reg", "query", key] + (["/v", value] if value is not None else [])
        text = self.wine(*args, check=False)
        values = {}
        for line in text.replace("\r", "").split("\n"):
            if not line.startswith("    "):
                continue
            parts = line.strip().split("    ")
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                name = "" if parts[0] == "(Default)" else parts[0]
                values[name] = (parts[1], "    ".join(parts[2:]))
        return values

    def start_setup(self, arguments="", exe=None, cwd=None):
        """Starts SETUP.EXE with exactly this argument string (quotes stay as they are).

        exe is a Windows path; by default SETUP.EXE on the medium's drive (call medium() first)
        or on Z: from dist/."""
        if exe is None:
            exe = "D:\\SETUP.EXE" if hasattr(self, "medium_dir") else "Z:" + os.path.join(DIST, "SETUP.EXE").replace(
                "/", "\\")
        not_ours = NOT_OUR_PROGRAM.get(exe.replace("/", "\\").rsplit("\\", 1)[-1].lower())
        if not_ours:
            raise unittest.SkipTest(not_ours)
        words = ["start", exe, arguments]
        if cwd:
            words += ["--cwd", cwd]
        rc, rows = self.driver.call(*words)
        if rc != 0:
            # exe may be any program (the product's own, say), not SETUP.EXE.
            raise E2EError("%s did not start: %s" % (exe, rows))
        self.setup_started = True
        return int(rows[0][1])

    def wait_exit(self, timeout=10):
        """The exit code once the process has ended, None if it still runs after timeout."""
        rc, rows = self.driver.call("waitexit", "--timeout", timeout, wait=timeout + 20)
        if rc != 0:
            return None
        self.exit_code = int(rows[-1][1])
        return self.exit_code

    # ---- windows ----

    def _filters(self, cls, title, owner, exclude, hidden):
        words = []
        if cls is not None:
            words += ["--class", cls]
        if title is not None:
            words += ["--title", title]
        if owner is not None:
            words += ["--owner", hx(owner)]
        if exclude:
            words += ["--not", ",".join(hx(getattr(w, "hwnd", w)) for w in exclude)]
        if hidden:
            words += ["--hidden"]
        return words

    def windows(self, cls=None, title=None, owner=None, exclude=(), hidden=False):
        rc, rows = self.driver.call("windows", *self._filters(cls, title, owner, exclude, hidden))
        return [_window(r) for r in rows if r[0] == "window"]

    def find_window(self, cls=None, title=None, owner=None, timeout=10, exclude=()):
        """The first visible top-level window of SETUP.EXE that matches, or None after timeout."""
        words = ["wait"] + self._filters(cls, title, owner, exclude, False) + ["--timeout", timeout]
        rc, rows = self.driver.call(*words, wait=timeout + 20)
        found = [_window(r) for r in rows if r[0] == "window"]
        return found[0] if rc == 0 and found else None

    def wait_window(self, cls=None, title=None, owner=None, timeout=10, exclude=()):
        w = self.find_window(cls, title, owner, timeout, exclude)
        if w is None:
            open_now = self.windows()
            raise E2EError("no window class=%r title=%r within %ss; open: %s%s" %
                           (cls, title, timeout, open_now, "" if open_now else self.wine_log_faults()))
        return w

    # A program's first window and each next page may be slow to come on a machine loaded by
    # several whole suites: these limits bound the waits for a state, never pace a scenario.
    def main_window(self, timeout=60):
        try:
            self.main = self.wait_window("SETUP", "SETUP", timeout=timeout)
        except E2EError as e:
            # Whether the program still starts (a slow machine) or has ended before its window.
            code = self.wait_exit(0)
            raise E2EError("%s; SETUP.EXE %s" % (e, "still runs" if code is None else "ended with code %d" % code))
        return self.main

    def wait_page(self, timeout=30, exclude=()):
        """A page: the caption-less dialog owned by the main window."""
        if self.main is None:
            self.main_window(max(timeout, 60))
        return self.wait_window("#32770", "", owner=self.main.hwnd, timeout=timeout, exclude=exclude)

    def wait_new_window(self, known, timeout):
        """Any visible window of SETUP.EXE not in known that appears within timeout, else None."""
        return self.find_window(timeout=timeout, exclude=known)

    def wait_gone(self, hwnd, timeout=10):
        rc, _ = self.driver.call("waitgone", hx(getattr(hwnd, "hwnd", hwnd)), "--timeout", timeout,
                                 wait=timeout + 20)
        return rc == 0

    def controls(self, hwnd):
        rc, rows = self.driver.call("controls", hx(hwnd), wait=180)
        if rc != 0 and any(r[0] == "error" for r in rows):
            raise E2EError("controls of %s: %s" % (hx(hwnd), rows))
        return [Control(int(r[1], 16), int(r[2]), r[3], r[4], int(r[5], 16), r[6] == "1", r[7] == "1",
                        *(int(v) for v in r[8:12])) for r in rows if r[0] == "control"]

    def control(self, hwnd, cid):
        for c in self.controls(hwnd):
            if c.id == cid:
                return c
        raise E2EError("no control %d in %s" % (cid, hx(hwnd)))

    def text(self, hwnd, cid=None):
        words = ["text", hx(hwnd)] + ([cid] if cid is not None else [])
        rc, rows = self.driver.call(*words, wait=180)
        if rc != 0:
            raise E2EError("no text from %s %s: %s" % (hx(hwnd), cid, rows))
        return rows[0][1]

    def focus(self, hwnd=None):
        rc, rows = self.driver.call("focus", *([hx(hwnd)] if hwnd else []))
        if rc != 0:
            raise E2EError("no focus information")
        r = rows[0]
        return Focus(int(r[1], 16), int(r[2]), r[3], int(r[4], 16), int(r[5], 16))

    def rect(self, hwnd, cid=None):
        """(window rectangle, client rectangle), both in screen coordinates."""
        words = ["rect", hx(hwnd)] + ([cid] if cid is not None else [])
        rc, rows = self.driver.call(*words)
        if rc != 0:
            raise E2EError("no rectangle for %s" % hx(hwnd))
        v = [int(x) for x in rows[0][1:9]]
        return Rect(*v[:4]), Rect(*v[4:])

    # ---- acting ----

    def _act(self, *words):
        rc, rows = self.driver.call(*words)
        if rc != 0:
            raise E2EError("driver %s failed: %s" % (" ".join(str(w) for w in words), rows))
        return rows

    def click(self, hwnd, cid=None):
        self._act("click", hx(hwnd), *([cid] if cid is not None else []))

    def command(self, hwnd, cid, code=0):
        self._act("command", hx(hwnd), cid, code)

    def post(self, hwnd, message, wparam=0, lparam=0):
        self._act("post", hx(hwnd), message, wparam, lparam)

    def send(self, hwnd, message, wparam=0, lparam=0):
        return int(self._act("send", hx(hwnd), message, wparam, lparam)[0][1])

    def close_window(self, hwnd):
        self._act("close", hx(hwnd))

    def activate(self, hwnd):
        """Gives hwnd the foreground once, as a window of another program does when it opens."""
        self._act("activate", hx(hwnd))

    def key(self, hwnd, *keys):
        """Brings hwnd to the front and types the keys: "Enter", "Escape", "Tab", "F4", "Ctrl+V", "a"."""
        self._act("key", hx(hwnd), *keys)

    def type_text(self, hwnd, text):
        self._act("type", hx(hwnd), text)

    def post_key(self, hwnd, *keys):
        self._act("postkey", hx(hwnd), *keys)

    def set_text(self, hwnd, cid, text):
        self._act("settext", hx(hwnd), cid, text)

    def mouse_click(self, x, y, double=False):
        self._act("mouse", x, y, *(["--double"] if double else []))

    def combo_items(self, hwnd, cid):
        rows = self._act("combo", hx(hwnd), cid)
        items = [ComboItem(int(r[1]), r[2], r[3] == "1") for r in rows if r[0] == "item"]
        return items, int(rows[0][2])

    def combo_pick(self, hwnd, cid, index):
        self._act("combopick", hx(hwnd), cid, index)

    def list_items(self, hwnd, cid=None):
        rows = self._act("lvitems", hx(hwnd), *([cid] if cid is not None else []))
        return [ListItem(int(r[1]), int(r[2]), r[3] == "1", r[4] == "1", r[5]) for r in rows if r[0] == "lvitem"]

    def list_select(self, hwnd, cid, index):
        """Selects and focuses item index of the list view (hwnd, or control cid of dialog hwnd)."""
        self._act("lvselect", hx(hwnd), *([cid] if cid is not None else []), index)

    def list_double_click(self, hwnd, cid, index, mouse=False):
        """Selects the item, then double-clicks it: a posted WM_LBUTTONDBLCLK at the item (the list
        view sends NM_DBLCLK to its parent), or with mouse=True real clicks through SendInput."""
        self._act("lvdblclick", hx(hwnd), *([cid] if cid is not None else []), index,
                  *(["--mouse"] if mouse else []))

    # ---- message boxes ----

    def message_box(self, timeout=10, caption=None):
        """The first message box of SETUP.EXE (caption, text, buttons), or None after timeout."""
        words = ["msgbox", "--timeout", timeout] + (["--title", caption] if caption is not None else [])
        rc, rows = self.driver.call(*words, wait=timeout + 20)
        boxes = [r for r in rows if r[0] == "msgbox"]
        if rc != 0 or not boxes:
            return None
        r = boxes[0]
        return MessageBox(int(r[1], 16), r[2], r[3], [int(b) for b in r[4].split(",") if b], int(r[5], 16))

    def wait_message_box(self, timeout=10, caption=None):
        box = self.message_box(timeout, caption)
        if box is None:
            raise E2EError("no message box within %ss; open: %s" % (timeout, self.windows()))
        return box

    def answer(self, box, button):
        self._act("answer", hx(box.hwnd), button)
        if not self.wait_gone(box.hwnd, 10):
            raise E2EError("the message box %r stayed after button %d" % (box.caption, button))

    def answer_message_box(self, button=IDOK, timeout=10, caption=None):
        """Waits for a message box, presses the button and returns what the box said."""
        box = self.wait_message_box(timeout, caption)
        if button not in box.buttons:
            raise E2EError("message box %r %r has no button %d (has %s)" % (box.caption, box.text, button,
                                                                            box.buttons))
        self.answer(box, button)
        return box

    # ---- the screen ----

    def screen(self):
        """The whole X screen as an Image."""
        done = subprocess.run(["import", "-display", self.display, "-window", "root", "-depth", "8", "ppm:-"],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=30, check=True)
        return Image.from_ppm(done.stdout)

    def screenshot(self, path):
        image = self.screen()
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        image.save_png(path)
        return image

    # ---- clicks that arrive together ----

    def clicks(self, hwnd, *ids):
        """Posts BM_CLICK to each of these buttons of dialog hwnd, all queued before the program
        handles the first (the same button twice: a bouncing mouse button)."""
        self._act("clicks", hx(hwnd), *ids)

# ---- code pages ----
# Wine takes the ANSI code page from the Unix locale of its processes. A locale that the system
# lacks is made with localedef into a folder of the build tree, once, shared by the scenarios.
LOCALES = os.path.join(ROOT, "build", "locales")


def locale_env(name):
    """LOCPATH and LC_ALL for the Unix locale name ("ja_JP.UTF-8" gives code page 932)."""
    folder = os.path.join(LOCALES, name)
    if not os.path.isdir(folder):
        os.makedirs(LOCALES, exist_ok=True)
        source, charmap = name.split(".", 1)
        work = tempfile.mkdtemp(prefix=".%s-" % name, dir=LOCALES)
        # localedef warns about some locales' data and still writes them: its code is not checked,
        # the files are.
        subprocess.run(["localedef", "-i", source, "-f", charmap, os.path.join(work, name)],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not os.path.exists(os.path.join(work, name, "LC_CTYPE")):
            shutil.rmtree(work, ignore_errors=True)
            raise E2EError("localedef could not make %s" % name)
        try:
            os.rename(os.path.join(work, name), folder)  # another scenario may have made it meanwhile
        except OSError:
            pass
        shutil.rmtree(work, ignore_errors=True)
    return {"LOCPATH": LOCALES, "LC_ALL": name, "LANG": name}


def ansi(text, code_page="cp932"):
    """text as the driver reads and writes it: the bytes of the ANSI code page, one character each."""
    return text.encode(code_page).decode("latin-1")


def from_ansi(text, code_page="cp932"):
    return text.encode("latin-1").decode(code_page)


class InLocale:
    """Mixed in before a Session class: its Wine processes run in the Unix locale `locale`
    (set on the class or the instance before Wine starts)."""
    locale = None

    def _wine_up(self):
        if self._driver is None and self.locale:
            self.env.update(locale_env(self.locale))
        super()._wine_up()


def code_page(session):
    """(ANSI, OEM) code pages of the session's Wine processes."""
    rc, rows = session.driver.call("codepage")
    if rc != 0:
        raise E2EError("no code page")
    return int(rows[0][1]), int(rows[0][2])


# Scripts outside Python use the same prefixes:
#   harness.py new-prefix DIR [--copy]   a prefix DIR/prefix from the template (booted first if
#                               need be); --copy: every file copied, for a prefix kept for later use
#   harness.py check-template   exit 1, naming them, if the template's files were changed through links
if __name__ == "__main__":
    import sys
    if len(sys.argv) in (3, 4) and sys.argv[1] == "new-prefix" and sys.argv[3:] in ([], ["--copy"]):
        ensure_template()
        if sys.argv[3:]:
            subprocess.run(["cp", "-a", os.path.join(TEMPLATE, "prefix"), os.path.join(sys.argv[2], "prefix")],
                           check=True)
        else:
            new_prefix(os.path.join(TEMPLATE, "prefix"), os.path.join(sys.argv[2], "prefix"))
    elif len(sys.argv) == 2 and sys.argv[1] == "check-template":
        damaged = template_damage(os.path.join(TEMPLATE, "prefix"), None)
        if damaged:
            print("the Wine template's files were changed through a prefix's links: %s" % damaged)
            sys.exit(1)
    elif len(sys.argv) == 2 and sys.argv[1] == "renew-template":
        renew_damaged_template()
    else:
        sys.exit("usage: harness.py new-prefix DIR [--copy] | check-template | renew-template")
