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
    12: "an emptied folder name refused again and again at C:\\Program Files, then a cancel: nothing "
        "of the folder's own content counts as the setup's",
}

# Seeds whose walks once found a fault, replayed: what each one holds now (the fault it found in
# brackets).
REGRESSIONS = {
    2: "Cancel+I Agree queued, Yes: the setup is cancelled once (the destination page came back after "
       "each Next and the folder name was appended again)",
    14: "Cancel+Next queued, Yes: nothing is copied after the confirmed cancel (the copy ran and ended "
        "without a message)",
    116: "Next+Next queued with the name '* ': one refusal (an existing-folder question twice, then a "
         "failure at row 0)",
    # The second click arrives while the question is open in most runs, not in every one.
    190: "Cancel+Finnish queued, Yes: one closing message and the process ends (the success message came "
         "back without end)",
    3: "the folder name '..' is refused (the product installed loose into C:\\Program Files)",
    73: "the folder name 'COM1' is refused (an existing-folder question, then a failure at row 0)",
    155: "the folder name '.' is refused after a drive without a disc (it was taken)",
}


def slug(text):
    """A test name from the start of a description: "Next+Next queued" gives next_next_queued."""
    words = re.findall(r"[a-z0-9]+", text.split(":")[0].split("(")[0].lower())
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
