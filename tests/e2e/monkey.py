# Random walks through the setup: a user who clicks, types, picks drives, double-clicks in the
# lists and answers every question either way, chosen from a seed. Each walk is checked as a whole.
"""monkey.py walk SEED [--quiet] [--kind K]   one walk, its actions printed as they happen
   monkey.py run [--walks N] [--jobs J] [--first SEED] [--seeds A,B] [--kind K]   N walks, J at a time, then a table

Kinds: plain (the default, described below), and over-earlier: the product is installed first,
then a walk installs into the earlier directory and cancels during the copy; its oracle is that
the machine (files and registry) is as it was before the second run.

A walk looks at the window that is up (a page by its controls, a browser, a message box by its
caption), picks one of that window's legal actions from its seed, and stops picking after a
bounded number of actions; then it finishes the way a patient user would (the default buttons)
and waits for the end. The same seed makes the same choices in the same states.

Every walk must: end within the time bound with the exit code of its ending; show at most one closing message;
raise no Wine exception; write nothing outside the installation directory it chose, the Start
Menu folder, the product's registry keys and the medium's two payload files; and leave a state
the setup allows (nothing or an empty folder after a failure or a cancel, which take back
what the run placed, or a full installation with or without shortcuts). A hostile folder name never reaches the copy, and the
copy fails at row 0 only (a folder whose parent is missing): the disks here have room.
"""
import argparse
import concurrent.futures
import json
import os
import random
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import ARTIFACTS, GEN, IDCANCEL, IDNO, IDOK, IDYES, PRODUCT, E2EError, Session, ensure_template, hx  # noqa: E402
from harness import LINK_NAME, NAME, SUCCESS_TEXT, wine_exceptions  # noqa: E402

ORIGINALS = os.path.join(GEN, "originals")
MAX_ACTIONS = 40          # random actions per walk; then the walk only finishes
FINISH_ACTIONS = 60       # actions allowed for finishing (the copy page's waits among them)
WALK_SECONDS = 240        # the whole run, start to exit, on a loaded machine
EXIT_SECONDS = 20         # after the last closing message is answered

FAILURE_TEXT = ("An error was ocured.\nYou can send me an email on: " + PRODUCT["support"] +
                "\nwith your error message for a instruction how to setup this progam")
# The exit codes each ending may give: installed (6: a part failed, as a warning said), the copy
# failed, cancelled before or after the copy, or the main window closed between steps.
EXIT_CODES = {"success": (0, 6), "failure": (4,), "cancelled": (2, 5), "closed": (2, 5)}
CLOSING = {("Setup", SUCCESS_TEXT): "success", ("Setup error", FAILURE_TEXT): "failure",
           ("Setup canceled", "Program will exit"): "cancelled"}
EXISTS_TEXT = "Directory allready exsist or disk isn't writeable.\nContinue with installation anyway"
CANCEL_QUESTIONS = {"Are you sure you want to cancel the setup?",
                    "Cancel creating the shortcuts?\nAll installed files will be removed.",
                    "Are you sure you want to cancel the setup?\nAll installed files will be removed."}

# Controls.
BROWSE, PAGE_EDIT = 100, 101
PATH_LINE, DRIVE_BOX, FOLDER_NAME, FOLDER_LIST = 102, 104, 105, 107
AGREEMENT_TEXT, START_MENU_LIST, PROGRESS = 199, 212, 214
BS_DEFPUSHBUTTON = 1

# The manifest's installed paths, relative to the installation directory.
INSTALLED = (["pages\\text%02d.tx_" % n for n in range(1, 13)] +
             ["pages\\index.dat", "quelt.kbm", "quelt.cfg", "runlib0.dll", "quelt.exe", "qhelp.hlp", "notes.wri",
              "removeapp.exe", "frames.dat", "audio\\clips.dat", "audio\\theme.mp3", "playmp3.dll"])
SUBFOLDERS = {"pages", "audio"}
PAYLOAD_LEFT = ("text11.tx_", "text12.tx_")
SHORTCUT_FILES = (LINK_NAME.lower(), "uninstall.lnk", "readme.lnk")

# Folder names a user may type: ordinary ones, and the hostile ones the setup must refuse.
# (95 characters at C:\Program files make a directory of 112, 99 the longest name the edit keeps.)
ORDINARY_NAMES = ["Quelt", "Tools", "My Quelt", "Q2", "quelt-2.0", "z" * 95, "x" * 99, "y" * 120, "", "Quelt"]
HOSTILE_NAMES = ["..", ".", "..\\..\\windows", "a\\b", "a/b", "a:b", "a*b", "a?b", 'a"b', "a<b", "a>b", "a|b",
                 "   ", " ", "Quelt ", "Quelt.", "CON", "NUL", "COM1", "LPT1", "prn", "aux"]
TYPED_BITS = ["..", "\\", ".", " ", "a", "Q", ":", "*", "x"]


def without_closing_separator(path):
    return path[:-1] if path and len(path) > 3 and path.endswith("\\") else path


DEVICE_NAMES = {"con", "prn", "aux", "nul"} | {"com%d" % n for n in range(1, 10)} | {"lpt%d" % n for n in range(1, 10)}


def hostile_name(name):
    """True for a folder name that would leave the product folder or cannot name a folder:
    the rules the browser's OK and the page's Next apply. The empty name has its own warning."""
    if name == "":
        return False
    return (name.strip(" ") == "" or name in (".", "..") or any(c in name for c in '\\/:*?"<>|') or
            name[-1] in " ." or name.lower() in DEVICE_NAMES)


# ---- what is on the screen ----

class Win:
    def __init__(self, row):
        self.hwnd = int(row[1], 16)
        self.cls, self.title = row[2], row[3]
        self.owner = int(row[4], 16)
        self.enabled, self.is_box = row[5] == "1", row[6] == "1"
        self.controls = {}
        self.kind = "other"

    def control_text(self, cid):
        c = self.controls.get(cid)
        return c["text"] if c else None


def read_scene(s):
    rc, rows = s.driver.call("scene")
    wins, order = {}, []
    for r in rows:
        if r[0] == "scene":
            w = Win(r)
            wins[w.hwnd] = w
            order.append(w)
        elif r[0] == "ctl":
            w = wins.get(int(r[1], 16))
            if w is not None:
                w.controls[int(r[3])] = {"hwnd": int(r[2], 16), "cls": r[4], "text": r[5], "style": int(r[6], 16),
                                         "visible": r[7] == "1", "enabled": r[8] == "1"}
    for w in order:
        w.kind = classify(w)
    return order


def classify(w):
    if w.is_box:
        return "box"
    if w.cls == "SETUP":
        return "main"
    if w.cls != "#32770":
        return "other"
    if w.title == "Setup - directory":
        return "folder-browser"
    if START_MENU_LIST in w.controls:
        return "start-menu-browser"
    if PROGRESS in w.controls:
        return "copy"
    return {"I Agree": "agreement", "Next": "destination", "Finnish": "shortcut"}.get(w.control_text(IDOK), "other")


def active_window(scene):
    """The window the user can act on: the topmost enabled one of the modal chain."""
    for kind in ("box", "folder-browser", "start-menu-browser", "agreement", "destination", "copy", "shortcut",
                 "main"):
        for w in scene:
            if w.kind == kind and w.enabled:
                return w
    return None


# ---- one walk ----

class MonkeySession(Session):
    """A session with the medium on D:, an empty second disk on E: and a drive F: without a
    medium (its folder does not exist), mapped before Wine starts."""

    def prepare_prefix(self):
        self.medium()
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self.disk_e = os.path.join(self.dir, "disk-e")
        os.makedirs(self.disk_e)
        self.add_drive("e", self.disk_e)
        self.add_drive("f", os.path.join(self.dir, "no-disc"))
        self.roots = {"C": self.drive_c, "D": self.medium_dir, "E": self.disk_e}

    def stop_wine(self):
        """Ends Wine in the prefix: the server writes the registry back to its files."""
        self._wine_down()


def snapshot_files(roots):
    found = {}
    for letter, top in roots.items():
        for folder, dirs, files in os.walk(top):
            for name in dirs + files:
                path = os.path.join(folder, name)
                rel = letter + ":\\" + os.path.relpath(path, top).replace("/", "\\")
                try:
                    st = os.lstat(path)
                except OSError:
                    continue
                found[rel] = (os.path.isdir(path) and not os.path.islink(path), st.st_size, st.st_mtime_ns)
    return found


REG_FILES = ("system.reg", "user.reg", "userdef.reg")


def snapshot_registry(prefix):
    """{(file, key): {value line name: data}} of the prefix's registry files; times left out."""
    keys = {}
    for name in REG_FILES:
        path = os.path.join(prefix, name)
        if not os.path.exists(path):
            continue
        current = None
        with open(path, encoding="latin-1") as f:
            lines = f.read().replace("\\\n", "").split("\n")
        for line in lines:
            if line.startswith("["):
                key = line[1:line.rfind("]")].replace("\\\\", "\\")
                current = keys.setdefault((name, key.lower()), {})
            elif current is not None and line and not line.startswith("#") and "=" in line:
                value, _, data = line.partition("=")
                current[value] = data
    # The files leave out a key without values that has sub-keys: each key's parents count as there.
    for file_name, key in list(keys):
        parts = key.split("\\")
        for n in range(1, len(parts)):
            keys.setdefault((file_name, "\\".join(parts[:n])), {})
    return keys


def reg_string(raw):
    """The text of a REG_SZ value as the registry files write it ("C:\\x \\"y\\"")."""
    if raw is None or not raw.startswith('"'):
        return raw
    return re.sub(r'\\(.)', lambda m: m.group(1), raw[1:-1])


# Keys Wine itself rewrites when it runs, whatever the program does (measured with runs of the
# whole installation and runs that only start and close the setup).
WINE_KEY_NOISE = [
    re.compile(r"^system\\currentcontrolset\\control\\class\\", re.I),
    # the shell's window on the shortcut folder keeps its view settings
    re.compile(r"^software\\microsoft\\windows\\currentversion\\explorer\\advanced$", re.I),
]
PRODUCT_KEY = re.compile(r"^software\\microsoft\\windows( nt)?\\currentversion\\(uninstall|app paths)\\%s$"
                         % re.escape(NAME), re.I)
PRODUCT_PARENT = re.compile(r"^software\\microsoft\\windows( nt)?\\currentversion\\(uninstall|app paths)$", re.I)
# Files Wine and its shell write for their own use: none were seen; a folder's own time changes
# when its entries do, and the entries are judged themselves.
WINE_FILE_NOISE = []


def under(path, folder):
    """path lies in folder or is folder: compared part by part without regard to case, as the
    system compares; ".." and "." stay parts of their own (a folder named so does not exist)."""
    if not folder:
        return False
    p = [x.lower() for x in path.rstrip("\\").split("\\")]
    f = [x.lower() for x in folder.rstrip("\\").split("\\")]
    return len(p) >= len(f) and p[:len(f)] == f


class Walk:
    def __init__(self, seed, say=print):
        self.seed = seed
        self.rng = random.Random(seed)
        # The main window between two pages is up for as many looks as the machine's speed
        # makes: its choices come from a stream of their own, so that the choices elsewhere
        # follow from the seed alone.
        self.waiting_rng = random.Random(seed * 7919 + 1)
        self.say = say
        self.actions = []            # what the walker did, in order
        self.events = []             # actions (by index into actions) and the boxes seen, in order
        self.failures = []           # broken rules
        self.closings = {}           # closing message box -> its ending
        self.boxes_seen = {}         # box hwnd -> (caption, text)
        self.folder_name = NAME   # the browser's folder-name edit as last seen
        self.install_dir = None      # the destination page's directory as its box last showed it
        self.shortcut_dir = None     # the shortcut page's folder as its box last showed it
        self.next_accepted = None    # the directory in use once "Next" was taken
        self.finnish_pressed = False
        self.next_dirs = []          # the directory the page showed at each press of "Next"
        self.copy_page = None
        self.copy_plan = None        # (row, action) the walker means to take on the copy page
        self.shortcut_page_seen = False
        self.browser_was_open = False
        self.same_window_count = 0
        self.last_active = None
        self.ending = None

    # ---- acting ----

    def act(self, name, fn):
        self.actions.append(name)
        self.events.append(len(self.actions) - 1)
        self.say("  %3d %s" % (len(self.actions), name))
        try:
            fn()
        except E2EError as e:  # the window went in the meantime: the user's click fell on nothing
            self.say("      (no effect: %s)" % str(e).splitlines()[0][:100])

    def choose(self, options, rng):
        total = sum(w for w, _, _ in options)
        pick = rng.uniform(0, total)
        for w, name, fn in options:
            pick -= w
            if pick <= 0:
                return name, fn
        return options[-1][1], options[-1][2]

    def options(self, s, w, finishing):
        """The legal actions of window w as (weight, name, function)."""
        click = lambda cid: (lambda: s.click(w.hwnd, cid))  # noqa: E731
        pair = lambda a, b: (lambda: s._act("clicks", hx(w.hwnd), a, b))  # noqa: E731
        key = lambda k: (lambda: s.key(w.hwnd, k))  # noqa: E731
        close = lambda: s.close_window(w.hwnd)  # noqa: E731
        if w.kind == "box":
            return self.box_options(s, w, finishing)
        if w.kind == "main":
            # After an answer or "Finnish" the run may be on its way to its closing message, which
            # a loaded machine is slow to show (a cancel's roll-back, the shell's folder window):
            # the user waits for it rather than closing the window under it.
            if finishing or self.closing_may_follow:
                return [(1, "wait", lambda: time.sleep(0.3))]
            return [(3, "wait", lambda: time.sleep(0.3)), (0.12, "close the main window", close)]
        if w.kind == "copy":
            return self.copy_options(s, w, finishing, click, pair, key)
        if finishing:
            # A patient user: the default button; a page that refuses it again and again is cancelled.
            if self.same_window_count > 4:
                return [(1, "Cancel (finishing)", click(IDCANCEL))]
            return [(1, "OK (finishing)", click(IDOK))]
        if w.kind == "agreement":
            return [(6, "I Agree", click(IDOK)), (3, "Enter", key("Enter")), (1, "Cancel", click(IDCANCEL)),
                    (0.7, "Escape", key("Escape")), (0.5, "Tab", key("Tab")),
                    (1, "I Agree+I Agree queued", pair(IDOK, IDOK)), (0.5, "I Agree+Cancel queued", pair(IDOK, IDCANCEL)),
                    (0.5, "Cancel+I Agree queued", pair(IDCANCEL, IDOK)), (0.2, "Cancel+Cancel queued",
                                                                           pair(IDCANCEL, IDCANCEL))]
        if w.kind == "destination":
            return [(5, "Next", click(IDOK)), (2, "Enter", key("Enter")), (3.5, "Browse", click(BROWSE)),
                    (1, "Cancel", click(IDCANCEL)), (0.6, "Escape", key("Escape")), (0.4, "Tab", key("Tab")),
                    (1.2, "Next+Next queued", pair(IDOK, IDOK)), (0.5, "Next+Cancel queued", pair(IDOK, IDCANCEL)),
                    (0.5, "Cancel+Next queued", pair(IDCANCEL, IDOK)), (0.3, "Browse+Browse queued", pair(BROWSE, BROWSE)),
                    (0.4, "type into the directory", self.typer(s, w, PAGE_EDIT))]
        if w.kind == "shortcut":
            return [(5, "Finnish", click(IDOK)), (2, "Enter", key("Enter")), (3, "Browse", click(BROWSE)),
                    (1, "Cancel", click(IDCANCEL)), (0.5, "Escape", key("Escape")), (0.3, "Tab", key("Tab")),
                    (0.8, "Finnish+Finnish queued", pair(IDOK, IDOK)), (0.6, "Finnish+Cancel queued", pair(IDOK, IDCANCEL)),
                    (0.4, "Cancel+Finnish queued", pair(IDCANCEL, IDOK)),
                    (0.4, "type into the folder", self.typer(s, w, PAGE_EDIT))]
        if w.kind == "folder-browser":
            return [(4, "OK", click(IDOK)), (1, "Enter", key("Enter")), (1.5, "Cancel", click(IDCANCEL)),
                    (0.5, "Escape", key("Escape")), (0.3, "close box", close), (0.3, "Tab", key("Tab")),
                    (0.5, "OK+OK queued", pair(IDOK, IDOK)), (0.3, "OK+Cancel queued", pair(IDOK, IDCANCEL)),
                    (0.3, "Cancel+OK queued", pair(IDCANCEL, IDOK)),
                    (2.5, "set the folder name", self.namer(s, w)),
                    (0.7, "type into the folder name", self.typer(s, w, FOLDER_NAME)),
                    (1.5, "pick a drive", self.drive_picker(s, w)),
                    (2.5, "double-click in the list", self.lister(s, w, FOLDER_LIST))]
        if w.kind == "start-menu-browser":
            return [(3, "OK", click(IDOK)), (1, "Enter", key("Enter")), (1.5, "Cancel", click(IDCANCEL)),
                    (0.5, "Escape", key("Escape")), (0.3, "close box", close),
                    (0.3, "OK+OK queued", pair(IDOK, IDOK)), (0.3, "OK+Cancel queued", pair(IDOK, IDCANCEL)),
                    (3, "double-click in the list", self.lister(s, w, START_MENU_LIST))]
        return [(1, "wait", lambda: time.sleep(0.3))]

    # The copy page runs by itself: the walker plans from the seed at which row it acts (or that it
    # does not), and acts when the page's line names that row, so that the machine's speed does
    # not change what it does.
    COPY_ACTIONS = [(1, "Cancel"), (0.3, "Escape"), (0.3, "Cancel+Cancel queued"), (0.3, "type into the line")]

    def plan_copy(self):
        if self.rng.random() < 0.6:
            self.copy_plan = None
        else:
            total = sum(weight for weight, _ in self.COPY_ACTIONS)
            pick, name = self.rng.uniform(0, total), self.COPY_ACTIONS[-1][1]
            for weight, candidate in self.COPY_ACTIONS:
                pick -= weight
                if pick <= 0:
                    name = candidate
                    break
            # Not the last rows: a busy walker may not see them before the page ends.
            self.copy_plan = (self.rng.randint(0, 20), name)

    def copy_options(self, s, w, finishing, click, pair, key):
        wait = [(1, "wait", lambda: time.sleep(0.1))]
        if w.hwnd != self.copy_page:
            self.copy_page = w.hwnd
            self.plan_copy()
        line = w.control_text(PAGE_EDIT) or ""
        row = next((n for n, rel in enumerate(INSTALLED) if line.endswith("TO: \\" + rel)), -1)
        if finishing or self.copy_plan is None or row < self.copy_plan[0]:
            return wait
        name = self.copy_plan[1]
        # After this action, one more may come later in the copy. A planned row that the copy has
        # passed already is acted on at the next look, not dropped: which rows a busy walker sees
        # depends on the machine's speed, what it does must not.
        self.plan_copy()
        fns = {"Cancel": click(IDCANCEL), "Escape": key("Escape"), "Cancel+Cancel queued": pair(IDCANCEL, IDCANCEL),
               "type into the line": lambda: s.type_text(w.hwnd, "zz")}
        return [(1, "%s at row %d" % (name, row), fns[name])]

    def box_options(self, s, w, finishing):
        text = w.control_text(0xFFFF) or ""
        buttons = [cid for cid in (IDOK, IDCANCEL, IDYES, IDNO) if cid in w.controls and w.controls[cid]["visible"]]
        default = next((cid for cid in buttons if w.controls[cid]["style"] & 0xF == BS_DEFPUSHBUTTON),
                       buttons[0] if buttons else IDOK)
        names = {IDOK: "OK", IDCANCEL: "Cancel", IDYES: "Yes", IDNO: "No"}
        click = lambda cid: (lambda: s.click(w.hwnd, cid))  # noqa: E731
        label = "%r: " % (w.title,)
        if finishing or (w.title, text) in CLOSING or set(buttons) <= {IDOK}:
            opts = [(3, label + names.get(default, str(default)), click(default))]
            if not finishing:
                opts += [(1, label + "Enter", lambda: s.key(w.hwnd, "Enter")),
                         (0.3, label + "OK+OK queued", lambda: s._act("clicks", hx(w.hwnd), default, default))]
            return opts
        if text in CANCEL_QUESTIONS:
            yes, no = 0.35, 0.65
        elif text == EXISTS_TEXT:
            yes, no = 0.75, 0.25
        elif text.startswith("You do not have enough Free disk space"):
            yes, no = 0.5, 0.5
        else:
            # A question the walker does not know: its default button, as a user pressing Enter.
            return [(1, label + "default " + names.get(default, str(default)), click(default))]
        opts = []
        if IDYES in buttons:
            opts.append((yes, label + "Yes", click(IDYES)))
        if IDNO in buttons:
            opts.append((no, label + "No", click(IDNO)))
        opts.append((0.1, label + "Enter", lambda: s.key(w.hwnd, "Enter")))
        return opts

    def namer(self, s, w):
        def set_name():
            pool = HOSTILE_NAMES if self.rng.random() < 0.5 else ORDINARY_NAMES
            name = self.rng.choice(pool)
            self.actions[-1] += " %r" % name
            self.say("      name %r" % name)
            s.set_text(w.hwnd, FOLDER_NAME, name)
        return set_name

    def typer(self, s, w, cid):
        def type_bits():
            bits = "".join(self.rng.choice(TYPED_BITS) for _ in range(self.rng.randint(1, 3)))
            self.actions[-1] += " %r" % bits
            before = s.text(w.hwnd, cid)
            # The edit takes the focus first, as a click into it would give it.
            s.send(w.controls[cid]["hwnd"], 0x00B1, len(before), len(before))  # EM_SETSEL at the end
            s.post(w.hwnd, 0x0028, w.controls[cid]["hwnd"], 1)  # WM_NEXTDLGCTL to the edit
            s.type_text(w.hwnd, bits)
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline:  # the typed keys have arrived (or the edit refused them)
                try:
                    now = s.text(w.hwnd, cid)
                except E2EError:
                    return
                if now != before:
                    return
                time.sleep(0.05)
        return type_bits

    def drive_picker(self, s, w):
        def pick():
            items, _ = s.combo_items(w.hwnd, DRIVE_BOX)
            # Z: is the machine's own root: installing there would write outside the test.
            usable = [i for i in items if i.text[:1].upper() in "CDEF"]
            if not usable:
                return
            item = self.rng.choice(usable)
            self.actions[-1] += " " + item.text
            s.combo_pick(w.hwnd, DRIVE_BOX, item.index)
        return pick

    def lister(self, s, w, cid):
        def double_click():
            items = s.list_items(w.hwnd, cid)
            if not items:
                return
            item = self.rng.choice(items)
            self.actions[-1] += " %r" % item.text
            s.list_double_click(w.hwnd, cid, item.index)
        return double_click

    # ---- watching ----

    def observe(self, s, scene):
        """Keeps what the user saw: the directory and folder the pages show, the folder name,
        every message box, and the moment "Next" was taken."""
        kinds = {w.kind for w in scene}
        browsers = bool(kinds & {"folder-browser", "start-menu-browser"})
        self.browser_was_open = browsers
        # Pages and browsers first, then the boxes above them, which may tell that "Next" was taken.
        for w in sorted(scene, key=lambda x: x.kind == "box"):
            # What the boxes show, typed or not, is what the setup uses (one closing "\" dropped).
            if w.kind == "destination":
                self.install_dir = without_closing_separator(w.control_text(PAGE_EDIT))
            if w.kind == "shortcut":
                self.shortcut_page_seen = True
                self.shortcut_dir = without_closing_separator(w.control_text(PAGE_EDIT))
            if w.kind == "folder-browser":
                self.folder_name = w.control_text(FOLDER_NAME) or ""
            if w.kind == "box" and w.hwnd not in self.boxes_seen:
                text = w.control_text(0xFFFF) or ""
                self.boxes_seen[w.hwnd] = (w.title, text)
                self.events.append("box %r: %s" % (w.title, text.replace("\n", " | ")))
                self.say("      box %r: %r" % (w.title, text[:120]))
                if (w.title, text) in CLOSING:
                    self.closings[w.hwnd] = CLOSING[(w.title, text)]
                if text == EXISTS_TEXT:
                    self.took_next(kinds)
        if "copy" in kinds:
            self.took_next(kinds)

    def took_next(self, kinds):
        if self.next_accepted is not None:
            return
        self.next_accepted = self.install_dir
        if hostile_name(self.folder_name):
            self.failures.append("the folder name %r was taken: the copy goes to %r" % (self.folder_name,
                                                                                     self.install_dir))

    def settle(self, s, before, seconds):
        """Waits until the windows change or the time is up."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if s.wait_exit(0) is not None:
                return
            scene = read_scene(s)
            if [(w.hwnd, w.enabled) for w in scene] != before:
                return
            time.sleep(0.05)

    def run(self, s):
        started = time.monotonic()
        s.start_setup(s.medium_root, exe="D:\\SETUP.EXE")
        finishing_actions = 0
        idle_since = time.monotonic()
        self.closing_may_follow = False
        while True:
            if time.monotonic() - started > WALK_SECONDS:
                self.failures.append("the run did not end within %d s" % WALK_SECONDS)
                break
            if s.wait_exit(0) is not None:
                break
            scene = read_scene(s)
            self.observe(s, scene)
            if len(self.closings) > 1:
                # The second closing message is the fault; more would only repeat it.
                self.failures.append("%d closing messages: %s" % (len(self.closings), sorted(self.closings.values())))
                break
            w = active_window(scene)
            if w is None:
                if time.monotonic() - idle_since > 30:
                    self.failures.append("no window to act on for 30 s; open: %s" %
                                         [(x.kind, x.title) for x in scene])
                    break
                time.sleep(0.05)
                continue
            idle_since = time.monotonic()
            # A box that a page or browser raises (a refusal) does not count as leaving it: a
            # window that refuses its default button again and again is then cancelled.
            if w.kind != "box":
                self.same_window_count = self.same_window_count + 1 if w.hwnd == self.last_active else 0
                self.last_active = w.hwnd
            finishing = len([a for a in self.actions if not a.endswith(": wait")]) >= MAX_ACTIONS
            if finishing:
                finishing_actions += 1
                if finishing_actions > FINISH_ACTIONS:
                    self.failures.append("the run did not end within %d finishing actions" % FINISH_ACTIONS)
                    break
            # The copy page's options come from its plan; drawing among them must not move the seed's stream.
            rng = self.waiting_rng if w.kind in ("main", "copy") else self.rng
            name, fn = self.choose(self.options(s, w, finishing), rng)
            pressed = any(k in name for k in ("Finnish", "Next", "Enter", "OK (finishing)"))
            if w.kind == "shortcut" and pressed:
                self.finnish_pressed = True
            if w.kind == "destination" and pressed:
                # "Next" may create this directory, even if no copy follows (the window closed first).
                self.next_dirs.append(self.install_dir)
            if w.kind != "main":
                self.closing_may_follow = w.kind == "box" or (w.kind == "shortcut" and pressed)
            self.act("%s: %s" % (w.kind, name), fn)
            self.settle(s, [(x.hwnd, x.enabled) for x in scene], 0.1 if name == "wait" else 1.5)
        code = s.wait_exit(EXIT_SECONDS)
        self.exit_code = code
        self.check_copy_failures()
        endings = sorted(set(self.closings.values()))
        self.ending = endings[0] if len(endings) == 1 else "+".join(endings) if endings else (
            "closed" if code is not None else "running")
        if code is None:
            self.failures.append("SETUP.EXE still runs")
        elif code not in EXIT_CODES.get(self.ending, ()):
            self.failures.append("exit code %d after the ending %s" % (code, self.ending))

    def check_copy_failures(self):
        """Here the disks have room and the medium is whole and writable, so the only failure the
        setup may report is at row 0, when the installation folder could not be made (its
        parent is missing). A failure after rows were placed is a fault."""
        for caption, text in self.boxes_seen.values():
            if caption == "Error" and text.startswith("Unable to copy a file:"):
                to = next((line[3:] for line in text.split("\n") if line.startswith("To=")), "")
                if not to.lower().endswith("\\" + INSTALLED[0].lower()):
                    self.failures.append("the copy failed half-way: %s" % text.replace("\n", " | ")[:300])

    # ---- checking the machine afterwards ----

    def check_crash(self, s, log_text, other_windows):
        patterns = ("Unhandled exception", "Unhandled page fault", "Unhandled illegal", "Unhandled stack overflow",
                    "wine: Call from", "Backtrace:", "err:seh", "EXCEPTION_ACCESS_VIOLATION")
        exceptions = wine_exceptions(log_text)
        if exceptions:
            # Which process of the prefix it was (the setup's, the driver's, one of Wine's own
            # services) and where: the backtrace's first frames.
            self.failures.append("Wine reported an exception: %s" % "; ".join(exceptions)[:600])
            return
        for p in patterns:
            if p in log_text:
                line = next(l for l in log_text.splitlines() if p in l)
                self.failures.append("Wine reported an exception: %s" % line.strip()[:160])
                return
        for title in other_windows:
            if "Program Error" in title or "winedbg" in title.lower():
                self.failures.append("a crash dialog: %r" % title)
                return

    def allowed_file(self, path):
        if any(under(path, d) for d in self.next_dirs + [self.next_accepted]):
            return True
        if self.finnish_pressed and self.shortcut_dir and under(path, self.shortcut_dir):
            return True
        if path.upper() in ("D:\\" + n.upper() for n in PAYLOAD_LEFT):
            return True
        return any(p.match(path) for p in WINE_FILE_NOISE)

    def check_writes(self, before, after):
        outside = []
        for path in sorted(set(before) | set(after)):
            if before.get(path) == after.get(path):
                continue
            old, new = before.get(path), after.get(path)
            if old and new and old[0] and new[0]:
                continue  # a folder whose entries changed: the entries are judged themselves
            if new and new[0] and not old and self.next_accepted and under(self.next_accepted, path):
                continue  # a missing parent folder made with a typed installation directory
            if not self.allowed_file(path):
                outside.append(("removed " if new is None else "changed " if old else "wrote ") + path)
        if outside:
            self.failures.append("outside what it may touch: %s%s" % (", ".join(outside[:6]),
                                                                     " ..." if len(outside) > 6 else ""))

    def product_keys(self, before, after):
        """The product's keys after the run, and every other key the run changed."""
        product, other = {}, []
        for ident in sorted(set(before) | set(after)):
            if before.get(ident) == after.get(ident):
                continue
            key = ident[1]
            if ident[0] == "system.reg" and PRODUCT_KEY.match(key):
                product[key] = after.get(ident, {})
            elif ident[0] == "system.reg" and PRODUCT_PARENT.match(key) and ident not in before:
                continue  # the parent key the product's key needed
            elif not any(p.match(key) for p in WINE_KEY_NOISE):
                other.append("%s [%s]" % (ident[0], key))
        return product, other

    def unix(self, s, path):
        """The file of a Windows path on C:, D: or E:, parts matched without regard to case."""
        top = s.roots.get(path[:1].upper())
        if top is None or path[1:3] != ":\\":
            return None
        current = top
        for part in [p for p in path[3:].split("\\") if p]:
            names = os.listdir(current) if os.path.isdir(current) else []
            current = os.path.join(current, next((n for n in names if n.lower() == part.lower()), part))
        return current

    def installed_rows(self, s, directory):
        base = self.unix(s, directory) if directory else None
        rows = {}
        if not base or not os.path.isdir(base):
            return None, rows
        for row, rel in enumerate(INSTALLED):
            path = os.path.join(base, *rel.split("\\"))
            if os.path.isfile(path):
                with open(path, "rb") as f, open(os.path.join(ORIGINALS, *rel.split("\\")), "rb") as g:
                    rows[row] = f.read() == g.read()
        return base, rows

    def check_state(self, s, product, other_keys, files_before=()):
        if other_keys:
            self.failures.append("registry keys changed outside the product's: %s" % ", ".join(other_keys[:5]))
        directory = self.next_accepted or (self.next_dirs[-1] if self.next_dirs else None)
        base, rows = self.installed_rows(s, directory)
        extra = []
        # What lay in the directory before the walk is the user's, not the setup's (an existing
        # folder taken, or one that a refused "Next" only showed).
        existed = {k.upper() for k in files_before}
        if base:
            for folder, dirs, files in os.walk(base):
                rel = os.path.relpath(folder, base).replace("/", "\\")
                for n in files:
                    r = n if rel == "." else rel + "\\" + n
                    if r.lower() not in [x.lower() for x in INSTALLED] and not self.existed(existed, directory, r):
                        extra.append(r)
                if rel == ".":
                    extra += [d + "\\" for d in dirs
                              if d.lower() not in SUBFOLDERS and not self.existed(existed, directory, d)]
        full = len(rows) == 24 and all(rows.values())
        registered = bool(product)
        links = self.shortcut_links(s)
        if extra:
            self.failures.append("the installation holds what the setup does not place: %s" % extra[:5])
        medium = s.medium_dir
        for n in PAYLOAD_LEFT:
            p = os.path.join(medium, n)
            if os.path.exists(p):
                with open(p, "rb") as f, open(os.path.join(ORIGINALS, "pages", n), "rb") as g:
                    if f.read() != g.read():
                        self.failures.append("the medium's %s is not the payload file" % n)
        if registered:
            self.check_registry(product, directory)
        ending = self.ending
        state = self.describe(base, rows, full, registered, links)
        self.state = state
        ok = {
            "success": ("full installation with shortcuts", "full installation, shortcuts missing"),
            # A failed or cancelled run takes back every file it placed.
            "failure": ("nothing", "empty installation folder"),
            "cancelled": ("nothing", "empty installation folder"),
            "closed": ("nothing", "empty installation folder", "full installation with shortcuts",
                       "full installation, shortcuts missing"),
        }.get(ending, ())
        if state not in ok:
            self.failures.append("ending %r left %s" % (ending, state))

    @staticmethod
    def existed(existed, directory, relative):
        return (directory.rstrip("\\") + "\\" + relative).upper() in existed

    def describe(self, base, rows, full, registered, links):
        if base is None:
            return "nothing" if not registered and not links else "registration without an installation"
        if not rows:
            return "empty installation folder" if not registered and not links else "registration without files"
        if full and registered:
            return "full installation with shortcuts" if links == 3 else "full installation, shortcuts missing"
        if full and not registered and not links:
            return "full installation without registration"
        present = sorted(rows)
        prefix = present == list(range(len(present)))
        good = all(rows[r] for r in present[:-1])
        if prefix and good and not registered and not links:
            return "partial copy"
        return "broken installation (rows %s, wrong %s, registered %s, %d links)" % (
            present if len(present) < 8 else "%d" % len(present), [r for r in present if not rows[r]], registered, links)

    def shortcut_links(self, s):
        if not self.finnish_pressed or not self.shortcut_dir:
            return 0
        folder = self.unix(s, self.shortcut_dir)
        if not folder or not os.path.isdir(folder):
            return 0
        return len([n for n in os.listdir(folder) if n.lower() in SHORTCUT_FILES])

    def check_registry(self, product, directory):
        def value(pattern, name):
            for key, values in product.items():
                if re.search(pattern, key):
                    raw = values.get('"%s"' % name if name else "@")
                    if raw is not None:
                        return reg_string(raw)
            return None

        own = re.escape(NAME.lower()) + "$"
        expected = {("uninstall\\\\" + own, "Progdir"): directory,
                    ("uninstall\\\\" + own, "UninstallString"): (directory or "") + "\\removeapp.exe",
                    ("uninstall\\\\" + own, "Scdir"): self.shortcut_dir,
                    ("app paths\\\\" + own, "Path"): directory}
        for (pattern, name), want in expected.items():
            got = value(pattern, name)
            if name == "UninstallString" and got and got.startswith('"') and got.endswith('"'):
                got = got[1:-1]  # a command line may quote its program
            if got is None or want is None or got.lower() != want.lower():
                self.failures.append("registry %s is %r, the walk chose %r" % (name, got, want))


def run_to_the_end(w, s):
    """Runs walk w in session s to its end (a walk that broke off is a failure), then stops Wine
    and checks its log and the windows left for a crash."""
    try:
        w.run(s)
    except E2EError as e:
        w.failures.append("the walk broke off: %s" % str(e).splitlines()[0][:200])
        w.ending = w.ending or "broken"
    try:
        rc, rows = s.driver.call("windows", "--any")
        others = [r[3] for r in rows if r[0] == "window"]
    except E2EError:
        others = []
    s.wait_backtraces()
    s.stop_wine()
    with open(s.log.name, "rb") as f:
        log_text = f.read().decode("latin-1")
    w.check_crash(s, log_text, others)
    if any(f.startswith("Wine reported an exception") for f in w.failures):
        # The whole log (which process, its backtrace) outlives the session's folder.
        os.makedirs(os.path.join(ARTIFACTS, "e2e-failures"), exist_ok=True)
        with open(os.path.join(ARTIFACTS, "e2e-failures", "monkey-%d.wine.log" % w.seed), "w") as f:
            f.write(log_text)


def walk(seed, say=print):
    """One walk; returns its record (seed, actions, ending, state, failures)."""
    w = Walk(seed, say)
    say("walk seed %d" % seed)
    record = {"seed": seed}
    started = time.monotonic()
    with MonkeySession("monkey-%d" % seed) as s:
        s.medium_root = "D:\\"
        files_before = snapshot_files(s.roots)
        reg_before = snapshot_registry(s.prefix)
        run_to_the_end(w, s)
        w.check_writes(files_before, snapshot_files(s.roots))
        product, other_keys = w.product_keys(reg_before, snapshot_registry(s.prefix))
        w.state = "?"
        w.check_state(s, product, other_keys, files_before)
    events = [w.actions[e] if isinstance(e, int) else e for e in w.events]
    record.update(actions=len(w.actions), ending=w.ending, state=w.state, failures=w.failures, trace=w.actions,
                  events=events, directory=w.next_accepted or (w.next_dirs[-1] if w.next_dirs else None),
                  boxes=list(w.boxes_seen.values()), seconds=round(time.monotonic() - started, 1))
    say("seed %d: %d actions, ending %s, state %s: %s" % (seed, len(w.actions), w.ending, w.state,
                                                        "; ".join(w.failures) if w.failures else "pass"))
    return record


# ---- a walk over an earlier installation, cancelled during the copy ----

class OverEarlierWalk(Walk):
    """The product is installed first (scripted, default answers). Then the walk installs again
    into the directory the setup proposes, the earlier installation's, and cancels during the
    copy: a cancel answered Yes there must leave the machine as it was before the second run,
    the earlier installation whole and registered. Before the copy, cancel questions are answered
    No and the folder is not changed; the copy page is cancelled at a row drawn from the seed."""

    def options(self, s, w, finishing):
        click = lambda cid: (lambda: s.click(w.hwnd, cid))  # noqa: E731
        pair = lambda a, b: (lambda: s._act("clicks", hx(w.hwnd), a, b))  # noqa: E731
        key = lambda k: (lambda: s.key(w.hwnd, k))  # noqa: E731
        if w.kind == "agreement" and not finishing:
            return [(6, "I Agree", click(IDOK)), (2, "Enter", key("Enter")), (1, "Cancel", click(IDCANCEL)),
                    (0.5, "I Agree+I Agree queued", pair(IDOK, IDOK))]
        if w.kind == "destination" and not finishing:
            return [(5, "Next", click(IDOK)), (2, "Enter", key("Enter")), (1, "Cancel", click(IDCANCEL)),
                    (1, "Next+Next queued", pair(IDOK, IDOK)), (0.5, "Tab", key("Tab"))]
        return super().options(s, w, finishing)

    def plan_copy(self):
        if self.copy_plan is not None and self.copy_plan[1] == "done":
            return
        name = self.rng.choice(["Cancel", "Cancel", "Escape", "Cancel+Cancel queued"])
        self.copy_plan = (self.rng.randint(0, 20), name)

    def copy_options(self, s, w, finishing, click, pair, key):
        options = super().copy_options(s, w, False, click, pair, key)
        if options[0][1] != "wait":
            self.copy_plan = (99, "done")  # one cancel only
        return options

    def box_options(self, s, w, finishing):
        text = w.control_text(0xFFFF) or ""
        click = lambda cid: (lambda: s.click(w.hwnd, cid))  # noqa: E731
        label = "%r: " % (w.title,)
        if text in CANCEL_QUESTIONS:
            during_copy = "All installed files will be removed" in text
            return [(1, label + ("Yes" if during_copy else "No"), click(IDYES if during_copy else IDNO))]
        if text == EXISTS_TEXT:
            return [(1, label + "Yes", click(IDYES))]
        return super().box_options(s, w, finishing)


def install_once(s):
    """A whole installation with the default buttons, as a first user made it; Wine is stopped
    afterwards, so that the registry files hold it."""
    s.start_setup(s.medium_root, exe="D:\\SETUP.EXE")
    s.main_window(timeout=30)
    seen = []
    while True:
        page = s.wait_page(timeout=120, exclude=seen)
        seen.append(page)
        try:
            button = s.control(page.hwnd, IDOK).text
        except E2EError:
            continue  # the copy page has no default button: it ends by itself
        s.click(page.hwnd, IDOK)
        if button == "Finnish":
            break
    box = s.answer_message_box(IDOK, timeout=60, caption="Setup")
    if box.text != SUCCESS_TEXT or s.wait_exit(30) != 0:
        raise E2EError("the first installation did not succeed: %r" % (box.text,))
    s.stop_wine()
    s.main = None


def walk_over_earlier(seed, say=print):
    """A walk of the kind OverEarlierWalk; the oracle: the files of C:, D: (but for the medium's
    two payload files) and E:, and the registry, equal what they were before the second run."""
    w = OverEarlierWalk(seed, say)
    say("walk over an earlier installation, seed %d" % seed)
    record = {"seed": seed, "kind": "over-earlier"}
    started = time.monotonic()
    with MonkeySession("monkey-over-%d" % seed) as s:
        s.medium_root = "D:\\"
        install_once(s)
        files_before = snapshot_files(s.roots)
        reg_before = snapshot_registry(s.prefix)
        run_to_the_end(w, s)
        if not any(a.startswith("copy: ") and " at row " in a for a in w.actions):
            w.failures.append("the walk did not reach its cancel during the copy (inconclusive)")
        elif w.ending != "cancelled":
            w.failures.append("ending %r after a cancel answered Yes during the copy" % w.ending)
        after = snapshot_files(s.roots)
        payload_left = {"D:\\" + n.upper() for n in PAYLOAD_LEFT}
        changed = ["%s %s" % ("removed" if p not in after else "wrote" if p not in files_before else "changed", p)
                   for p in sorted(set(files_before) | set(after))
                   if files_before.get(p) != after.get(p) and p.upper() not in payload_left
                   and not (p in files_before and p in after and files_before[p][0] and after[p][0])]
        if changed:
            w.failures.append("the machine is not as before the run (%d paths): %s%s" % (
                len(changed), ", ".join(changed[:6]), " ..." if len(changed) > 6 else ""))
            for line in changed:
                say("      %s" % line)
        reg_after = snapshot_registry(s.prefix)
        keys = ["%s [%s]" % ident for ident in sorted(set(reg_before) | set(reg_after))
                if reg_before.get(ident) != reg_after.get(ident) and not any(p.match(ident[1]) for p in WINE_KEY_NOISE)]
        if keys:
            w.failures.append("registry keys not as before the run: %s" % ", ".join(keys[:5]))
        w.state = "as before" if not changed and not keys else "changed"
    events = [w.actions[e] if isinstance(e, int) else e for e in w.events]
    record.update(actions=len(w.actions), ending=w.ending, state=w.state, failures=w.failures, trace=w.actions,
                  events=events, boxes=list(w.boxes_seen.values()), seconds=round(time.monotonic() - started, 1))
    say("seed %d over an earlier installation: %d actions, ending %s, machine %s: %s" % (
        seed, len(w.actions), w.ending, w.state, "; ".join(w.failures) if w.failures else "pass"))
    return record


KINDS = {"plain": walk, "over-earlier": walk_over_earlier}


# ---- many walks ----

def likely_fault(record):
    """A first guess at which known fault a failed walk met, for the table; the trace decides."""
    if not record["failures"]:
        return ""
    text = " ".join(record["failures"])
    trace = record.get("trace", [])
    guesses = []
    if "was taken" in text or any(n in text for n in ("C:\\windows", "C:\\Program Files\\pages")):
        guesses.append("4 hostile name")
    if "failed half-way" in text and not guesses:
        guesses.append("3 long path?")
    if any("queued" in a for a in trace) and not guesses:
        guesses.append("1 queued clicks")
    if any("pick a drive F:" in a for a in trace) and not guesses:
        guesses.append("6 drive not ready?")
    return ", ".join(guesses) or "new?"


def run_many(seeds, jobs, out_dir, kind="plain"):
    ensure_template()  # once, before the walks start side by side
    os.makedirs(out_dir, exist_ok=True)

    def one(seed):
        log = os.path.join(out_dir, "seed-%d.log" % seed)
        result = os.path.join(out_dir, "seed-%d.json" % seed)
        with open(log, "w") as f:
            try:
                subprocess.run([sys.executable, os.path.abspath(__file__), "walk", str(seed), "--json", result,
                                "--kind", kind],
                               stdout=f, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                               timeout=WALK_SECONDS + 180)
            except subprocess.TimeoutExpired:
                pass
        if os.path.exists(result):
            with open(result) as f:
                return json.load(f)
        return {"seed": seed, "actions": 0, "ending": "?", "state": "?", "failures": ["the walk did not report"]}

    records = []
    print("%6s  %7s  %-10s  %-18s %s" % ("seed", "actions", "ending", "likely fault", "verdict"))
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for rec in pool.map(one, seeds):
            records.append(rec)
            verdict = "pass" if not rec["failures"] else "FAIL " + "; ".join(rec["failures"])
            print("%6d  %7d  %-10s  %-18s %s" % (rec["seed"], rec["actions"], rec["ending"], likely_fault(rec),
                                                 verdict[:300]), flush=True)
    failed = [r for r in records if r["failures"]]
    endings = {}
    for r in records:
        endings[r["ending"]] = endings.get(r["ending"], 0) + 1
    print("walks: %d, passed %d, failed %d; endings %s" % (len(records), len(records) - len(failed), len(failed),
                                                          ", ".join("%s %d" % kv for kv in sorted(endings.items()))))
    with open(os.path.join(out_dir, "summary.json"), "w") as f:
        json.dump(records, f, indent=1)
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    one = sub.add_parser("walk")
    one.add_argument("seed", type=int)
    one.add_argument("--kind", choices=sorted(KINDS), default="plain")
    one.add_argument("--json")
    one.add_argument("--quiet", action="store_true")
    many = sub.add_parser("run")
    many.add_argument("--walks", type=int, default=200)
    many.add_argument("--jobs", type=int, default=7)
    many.add_argument("--first", type=int, default=1)
    many.add_argument("--seeds", help="these seeds (1,5,9) instead of --first and --walks")
    many.add_argument("--out", default=os.path.join(ARTIFACTS, "monkey"))
    many.add_argument("--kind", choices=sorted(KINDS), default="plain")
    args = parser.parse_args()
    # A stop from outside still ends Wine and the X screen of the walk.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(3))
    if args.command == "walk":
        rec = KINDS[args.kind](args.seed, say=(lambda *_: None) if args.quiet else (lambda m: print(m, flush=True)))
        if args.json:
            with open(args.json, "w") as f:
                json.dump(rec, f)
        return 1 if rec["failures"] else 0
    seeds = ([int(x) for x in args.seeds.split(",")] if args.seeds else
             list(range(args.first, args.first + args.walks)))
    return run_many(seeds, args.jobs, args.out, args.kind)


if __name__ == "__main__":
    sys.exit(main())
