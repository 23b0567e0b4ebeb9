# Random walks with fixed seeds (tests/e2e/monkey.py), replayed: each seed's walk must go through
# the steps its description names, in order, and end as described; then the walk's own checks
# hold. A change to the walker that sends a seed down another path fails here: pick a seed that
# goes the described way again (`monkey.py run` prints every walk's actions).
import collections
import re
import unittest

import monkey
from harness import NAME, PROPOSED_DIR

# steps: patterns that must match the walk's events in this order; an event is an action
# ("destination: Next+Next queued", "box: 'Question': Yes") or a box that came up
# ("box 'Warning': You forget to select a directory"). A step that starts with "=" must match
# the very next event after the previous step's (waits left out). absent: patterns no event may
# match.
# directory: a pattern for the installation directory the walk took (None: not checked).
Replay = collections.namedtuple("Replay", "what steps ending state absent directory")
CANCEL_QUESTION = r"^box 'Question': Are you sure you want to cancel the setup\?$"
COPY_CANCEL_QUESTION = r"^box 'Question': Are you sure you want to cancel the setup\? \| All installed files"
SHORTCUT_CANCEL_QUESTION = r"^box 'Confirmation': Cancel creating the shortcuts\? \| All installed files will be removed\.$"
REFUSED_NAME = r"^box 'Warning': A folder name may not be"
NOT_READY = r"^box 'Warning': The drive is not ready"
NO_DIRECTORY = r"^box 'Warning': You forget to select a directory$"
ANOTHER_DRIVE = r"^[DE]:\\"
DEFAULT_DIRECTORY = "^" + re.escape(PROPOSED_DIR) + "$"

# Walks through the whole wizard.
WALKS = {
    102: Replay("cancel answered No on the destination page and twice during the copy: a full installation",
                [r"^destination: Cancel$", CANCEL_QUESTION, r"^box: 'Question': No$",
                 r"^copy: (Cancel|Escape).* at row \d+$", COPY_CANCEL_QUESTION, r"^box: 'Question': No$",
                 r"^copy: (Cancel|Escape).* at row \d+$", COPY_CANCEL_QUESTION, r"^box: 'Question': No$"],
                "success", "full installation with shortcuts", [], DEFAULT_DIRECTORY),
    146: Replay("the drive C: picked in the folder browser, Escape on the shortcut page answered Yes: the files "
                "placed in C:\\Quelt are taken back with the folder",
                [r"^folder-browser: pick a drive C:", r"^folder-browser: (OK|Enter)$", r"^destination: Next$",
                 r"^shortcut: Escape$", SHORTCUT_CANCEL_QUESTION,
                 r"^box: 'Confirmation': Yes$"],
                "cancelled", "nothing", [], "^" + re.escape("C:\\" + NAME) + "$"),
    61: Replay("another drive picked in the folder browser, Enter there: a full installation",
               [r"^folder-browser: pick a drive [de]:", r"^folder-browser: Enter$", r"^shortcut: Finnish$"],
               "success", "full installation with shortcuts", [], ANOTHER_DRIVE),
    112: Replay("a 99-character folder name and the drive D: in a browser that is then cancelled; the next "
                "browsers open on D: and give D:\\Quelt; two cancels during the copy, the second answered Yes: "
                "nothing is left, the folder the setup made included",
                [r"^folder-browser: set the folder name 'x{99}'$", r"^folder-browser: pick a drive D:",
                 r"=^folder-browser: Cancel$", r"^folder-browser: (OK|Enter)$", r"^destination: Next$",
                 r"^copy: (Cancel|Escape).* at row \d+$", COPY_CANCEL_QUESTION, r"^box: 'Question': No$",
                 r"^copy: (Cancel|Escape).* at row \d+$", COPY_CANCEL_QUESTION, r"^box: 'Question': Yes$"],
                "cancelled", "nothing", [], "^" + re.escape("D:\\" + NAME) + "$"),
    12: Replay("an emptied folder name refused again and again at C:\\Program Files, then a cancel: nothing "
               "of the folder's own content counts as the setup's",
               [r"^folder-browser: set the folder name ''$", NO_DIRECTORY, NO_DIRECTORY, r"^folder-browser: Cancel$",
                r"^destination: (Next|Enter)$", NO_DIRECTORY, CANCEL_QUESTION, r"^box: 'Question': Yes$"],
               "cancelled", "empty installation folder", [r"^copy: "], r"^C:\\Program files\\?$"),
}

# Walks through queued clicks and refused folder names.
CLICKS_AND_NAMES = {
    2: Replay("Cancel+I Agree queued, Yes: the setup is cancelled once and the destination page never shows",
              [r"^agreement: Cancel\+I Agree queued$", CANCEL_QUESTION, r"^box: 'Question': (Yes|Enter)$",
               r"^box 'Setup canceled': Program will exit$"],
              "cancelled", "nothing", [r"^destination: "], None),
    14: Replay("Cancel+Next queued, Yes: nothing is copied after the confirmed cancel",
               [r"^destination: Cancel\+Next queued$", CANCEL_QUESTION, r"^box: 'Question': Yes$"],
               "cancelled", "nothing", [r"^copy: ", r"^box 'Error'"], None),
    # The second click arrives while the question is open in most runs, not in every one.
    190: Replay("Cancel+Finnish queued, Yes: one closing message, the placed files taken back, and the process ends",
                [r"^shortcut: Cancel\+Finnish queued$", SHORTCUT_CANCEL_QUESTION,
                 r"^box: 'Confirmation': Yes$", r"^box 'Setup canceled': Program will exit$"],
                "cancelled", "nothing", [r"^box 'Setup': "], DEFAULT_DIRECTORY),
    3: Replay("the folder name '..' is refused, and the product goes into its own folder",
              [r"^folder-browser: set the folder name '\.\.'$", r"^folder-browser: (OK|Enter)$", REFUSED_NAME,
               r"^shortcut: Finnish$"],
              "success", "full installation with shortcuts", [], DEFAULT_DIRECTORY),
    155: Replay("a drive without a disc is not ready on Next and on OK; then the names '', 'a\\b' and 'a?b' are "
                "refused, and Next+Next queued gives one refusal",
                [r"^folder-browser: pick a drive F:", r"^destination: (Next|Enter)$", NOT_READY,
                 r"^folder-browser: OK$", NOT_READY, r"^folder-browser: set the folder name ''$",
                 r"^folder-browser: OK$", NO_DIRECTORY, r"^folder-browser: set the folder name 'a\\\\b'$",
                 r"^destination: Next\+Next queued$", "=" + REFUSED_NAME, r"=^box: 'Warning': OK$",
                 r"=^destination: Next\+Cancel queued$", "=" + REFUSED_NAME, r"=^box: 'Warning': OK$",
                 r"^folder-browser: set the folder name 'a\?b'$", REFUSED_NAME, CANCEL_QUESTION,
                 r"^box: 'Question': Yes$"],
                "cancelled", "nothing", [r"^copy: "], None),
    73: Replay("the folder name 'COM1' is refused by the browser's OK and by the page's Next",
               [r"^folder-browser: set the folder name 'COM1'$", r"^folder-browser: OK$", REFUSED_NAME,
                r"^folder-browser: Cancel$", r"^destination: (Next|Enter)$", REFUSED_NAME],
               "cancelled", "nothing", [r"^copy: ", r"^box 'Error'"], None),
}

# Walks over an earlier installation, cancelled during the copy (monkey.py walk SEED --kind
# over-earlier): the machine must be as before the second run, the files the cancelled run
# replaced put back byte for byte.
OVER_EARLIER = {
    1: "Next+Next queued into the earlier directory, Yes to using it, Escape during the copy answered Yes",
    2: "I Agree+I Agree queued, Yes to using the earlier directory, Cancel during the copy answered Yes",
    5: "a cancel answered No on the destination page, Next+Next queued, Cancel during the copy answered Yes",
}


def slug(text):
    """A test name from the start of a description: "Next+Next queued" gives next_next_queued."""
    words = re.findall(r"[a-z0-9]+", text.split(":")[0].split("(")[0].lower())
    return "_".join(words)[:40].strip("_")


def unmet_steps(events, steps):
    """The first step (with its number) that no event after the previous step's match matches."""
    events = [e for e in events if not e.endswith(": wait")]
    at = 0
    for number, step in enumerate(steps, 1):
        next_only = step.startswith("=")
        pattern = re.compile(step[1:] if next_only else step, re.I)
        while at < len(events) and not pattern.search(events[at]) and not next_only:
            at += 1
        if at == len(events) or not pattern.search(events[at]):
            return "step %d %r" % (number, step)
        at += 1
    return None


class Walks(unittest.TestCase):
    def check(self, seed, replay):
        record = monkey.walk(seed)
        events = record["events"]
        told = "seed %d (%s)\nending %s, state %s, directory %s; events:\n    %s" % (
            seed, replay.what, record["ending"], record["state"], record["directory"], "\n    ".join(events))
        unmet = unmet_steps(events, replay.steps)
        self.assertIsNone(unmet, "the walk did not go as described: %s\n%s" % (unmet, told))
        for pattern in replay.absent:
            found = [e for e in events if re.search(pattern, e, re.I)]
            self.assertEqual(found, [], "%r came up\n%s" % (pattern, told))
        self.assertEqual((record["ending"], record["state"]), (replay.ending, replay.state), told)
        if replay.directory:
            self.assertRegex(record["directory"] or "", re.compile(replay.directory, re.I), told)
        if record["failures"]:
            self.fail("%s\n%s" % ("; ".join(record["failures"]), told))


class FixedSeedWalks(Walks):
    pass


class QueuedClicksAndRefusedNames(Walks):
    pass


class CancelOverAnEarlierInstallation(unittest.TestCase):
    def check(self, seed, what):
        record = monkey.walk_over_earlier(seed)
        if record["failures"]:
            self.fail("seed %d (%s): %s\nevents:\n    %s" % (seed, what, "; ".join(record["failures"]),
                                                             "\n    ".join(record["events"])))


for _seed, _replay in WALKS.items():
    setattr(FixedSeedWalks, "test_seed_%d_%s" % (_seed, slug(_replay.what)),
            lambda self, seed=_seed, replay=_replay: self.check(seed, replay))
for _seed, _replay in CLICKS_AND_NAMES.items():
    setattr(QueuedClicksAndRefusedNames, "test_seed_%d_%s" % (_seed, slug(_replay.what)),
            lambda self, seed=_seed, replay=_replay: self.check(seed, replay))
for _seed, _what in OVER_EARLIER.items():
    setattr(CancelOverAnEarlierInstallation, "test_seed_%d" % _seed,
            lambda self, seed=_seed, what=_what: self.check(seed, what))

if __name__ == "__main__":
    unittest.main()
