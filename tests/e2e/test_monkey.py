# Random walks with fixed seeds (tests/e2e/monkey.py): a few that cover the wizard end to end, and
# the walks that once found a fault, replayed from their seeds. Each walk is one scenario.
import re
import unittest

import monkey

# Seeds whose walks pass, and what each one goes through.
WALKS = {
    102: "cancel answered No on the destination page and twice during the copy: a full installation",
    112: "a 99-character folder name, another drive, cancel during the copy: a cleaned-up cancel",
    146: "another drive picked, Escape on the shortcut page answered Yes: the files without registration",
    61: "another drive picked in the folder browser, Enter there: a full installation",
}

# Seeds whose walks found a fault, and what they found. They pass once the fault is mended.
REGRESSIONS = {
    2: "Cancel+I Agree queued, Yes: no cancel, the destination page comes back after each Next and the "
       "folder name is appended again (C:\\Program files\\Quelt\\Quelt)",
    14: "Cancel+Next queued, Yes: the copy runs after the confirmed cancel and ends without a message",
    116: "Next+Next queued with the name '* ': an existing-folder question twice, then a failure at row 0",
    # The second click arrives while the question is open in most runs, not in every one.
    190: "Cancel+Finnish queued, Yes: the success message comes back without end, the process stays",
    3: "the folder name '..' is taken: the product installs loose into C:\\Program Files",
    73: "the folder name 'COM1' is taken: the question of an existing folder, then a failure at row 0",
    155: "the folder name '.' is taken after the drive without a disc was refused for free space",
}


def slug(text):
    """A test name from the start of a description: "Next+Next queued" gives next_next_queued."""
    words = re.findall(r"[a-z0-9]+", text.split(":")[0].lower())
    return "_".join(words)[:40].strip("_")


class Walks(unittest.TestCase):
    def check(self, seed, what):
        record = monkey.walk(seed)
        if record["failures"]:
            self.fail("seed %d (%s): %s\nending %s, state %s; actions: %s" % (
                seed, what, "; ".join(record["failures"]), record["ending"], record["state"], record["trace"]))


class FixedSeedWalks(Walks):
    pass


class FaultsFoundByWalks(Walks):
    pass


for _seed, _what in WALKS.items():
    setattr(FixedSeedWalks, "test_seed_%d" % _seed, lambda self, seed=_seed, what=_what: self.check(seed, what))
for _seed, _what in REGRESSIONS.items():
    setattr(FaultsFoundByWalks, "test_seed_%d_%s" % (_seed, slug(_what)),
            lambda self, seed=_seed, what=_what: self.check(seed, what))

if __name__ == "__main__":
    unittest.main()
