# Links planted in an existing destination, as someone who can write there would plant them:
# at the fixed spare names ~qsetNN.tmp and at spare names of the form ~qsRRNNNNNN, at a row's own name,
# and as the pages or audio folder. The setup writes through none of them.
import os
import unittest

from harness import IDOK, PRODUCT
from test_copy import DEFAULT_DIR, FAILURE, ROWS, Copying, disk_tree as tree
from test_versions import FAMILY_95, FAMILY_NT, report_version

# Folders of the rows, as the manifest places them.
ROW_FOLDERS = sorted({os.path.dirname(dest) for _, dest in ROWS})


class Planted(Copying):
    """A copy into an existing C:\\Program files\\Quelt where plant(session, base, outside) has put
    its links; outside is a folder of files that stand for what the links point at."""

    def __init__(self, test, plant, mode=None, fails_early=False):
        super().__init__(test, prepare=self.plant_links,
                         before_start=(lambda session: report_version(session, mode)) if mode else None,
                         fails_early=fails_early)
        self.plant = plant

    def plant_links(self, session):
        self.base = os.path.join(self.drive_c, "Program Files", "Quelt")
        self.outside = os.path.join(self.drive_c, "outside")
        os.makedirs(self.outside)
        for n in range(24):
            with open(os.path.join(self.outside, "victim%02d.dll" % n), "wb") as f:
                f.write(b"a file outside the installation %d" % n)
        os.makedirs(self.base)
        self.plant(self, self.base, self.outside)
        # Everything but the installation, as it was before the run.
        self.before = self.outside_tree()

    def outside_tree(self):
        found = tree(self.drive_c)
        prefix = os.path.relpath(self.base, self.drive_c)
        return {k: v for k, v in found.items() if k != prefix and not k.startswith(prefix + os.sep)}

    def check_nothing_written_outside(self):
        after = self.outside_tree()
        changed = sorted(k for k in set(self.before) | set(after) if self.before.get(k) != after.get(k))
        self.test.assertEqual(changed, [], "nothing outside the installation changed")

    def check_refused_at(self, row):
        """The row fails, named in the report; the run ends as a failure."""
        box = self.wait_message_box(caption="Error", timeout=30)
        self.test.assertEqual(box.text, "Unable to copy a file:\nFrom=D:\\%s\nTo=%s\\%s\nProgram will exit" % (
            ROWS[row][0], DEFAULT_DIR, ROWS[row][1].replace("/", "\\")))
        self.answer(box, IDOK)
        self.test.assertEqual(self.answer_message_box(IDOK, caption="Setup error").text, FAILURE)
        self.test.assertEqual(self.wait_exit(), 4)
        self.check_nothing_written_outside()


def link(target, at):
    os.makedirs(os.path.dirname(at), exist_ok=True)
    os.symlink(target, at)


class LinksAtSpareNames(unittest.TestCase):
    def test_links_at_every_spare_name_tried_are_not_written_through(self):
        def plant(s, base, outside):
            for folder in ROW_FOLDERS:
                os.makedirs(os.path.join(base, folder), exist_ok=True)
            for row, (_, dest) in enumerate(ROWS):
                folder = os.path.join(base, os.path.dirname(dest))
                victim = os.path.join(outside, "victim%02d.dll" % row)
                # The fixed spare names, in every folder.
                for any_folder in ROW_FOLDERS:
                    link(victim, os.path.join(base, any_folder, "~qset%02d.tmp" % row))
                # Names of the present form, for a range of nonces, and dangling links among them.
                for nonce in range(64):
                    for kind in ("tmp", "bak"):
                        name = "~qs%02d%06x.%s" % (row, nonce, kind)
                        link(victim if nonce % 2 else os.path.join(outside, "missing"), os.path.join(folder, name))

        with Planted(self, plant) as s:
            s.watch_until_page_ends()
            s.after_the_copy()
            s.check_full_install()
            s.check_nothing_written_outside()
            # "Finnish": the run completes and removes its spare files; the links stay, and so
            # does everything they point at.
            planted = {k: v for k, v in tree(s.base).items() if v[0] == "link"}
            page = s.find_window("#32770", "", owner=s.main.hwnd, exclude=s.shown)
            s.key(page.hwnd, "Enter")
            s.answer_message_box(IDOK, timeout=30, caption="Setup")
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(tree(s.outside), {k[len("outside/"):]: v for k, v in s.before.items()
                                               if k.startswith("outside/")})
            self.assertEqual({k: v for k, v in tree(s.base).items() if v[0] == "link"}, planted)


class LinksAtTheRowsPlaces(unittest.TestCase):
    """A link where a row goes is that row's failure: nothing is written through it, the report
    names the row, and what the run placed before it goes again."""

    def refused(self, plant, row, mode=None):
        with Planted(self, plant, mode, fails_early=True) as s:
            s.check_refused_at(row)
            for _, dest in ROWS[:row]:
                self.assertFalse(os.path.exists(os.path.join(s.base, dest)), dest)

    def test_a_pages_folder_that_links_to_a_folder_outside(self):
        self.refused(lambda s, base, outside: link(outside, os.path.join(base, "pages")), 0)

    def test_an_audio_folder_that_links_to_a_folder_outside(self):
        self.refused(lambda s, base, outside: link(outside, os.path.join(base, "audio")), 21)

    def test_a_file_of_a_row_that_links_to_a_file_outside(self):
        # Wine shows a link to a file as the file itself; the setup finds it all the same.
        self.refused(lambda s, base, outside: link(os.path.join(outside, "victim14.dll"),
                                                   os.path.join(base, "quelt.cfg")), 14)

    def folder_and_file_links_in(self, mode):
        """In each Windows version Wine reports, a pages link and (another run) a file link."""
        self.refused(lambda s, base, outside: link(outside, os.path.join(base, "pages")), 0, mode)
        self.refused(lambda s, base, outside: link(os.path.join(outside, "victim14.dll"),
                                                   os.path.join(base, "quelt.cfg")), 14, mode)

    def test_a_file_of_a_row_that_links_to_a_file_beside_it(self):
        def plant(s, base, outside):
            os.makedirs(os.path.join(base, "pages"))
            with open(os.path.join(base, "pages", "notes-of-the-user.txt"), "wb") as f:
                f.write(b"the user's notes")
            link("notes-of-the-user.txt", os.path.join(base, "pages", "text03.tx_"))

        with Planted(self, plant) as s:
            s.check_refused_at(2)
            with open(os.path.join(s.base, "pages", "notes-of-the-user.txt"), "rb") as f:
                self.assertEqual(f.read(), b"the user's notes")
            self.assertTrue(os.path.islink(os.path.join(s.base, "pages", "text03.tx_")))


class LinksInTheTemporaryDirectory(unittest.TestCase):
    def test_a_link_named_like_an_ended_setups_payload_folder_is_not_followed(self):
        # At the start of the copy the setup removes what ended setups left in the temporary
        # directory. A link there under the name of such a folder (of a process that no longer
        # runs) leads to a folder of files with the payload's names: none of them is touched.
        names = [source for source, _ in ROWS[10:]]

        def plant(s):
            users = os.path.join(s.drive_c, "users")
            s.temps = [os.path.join(users, u, "Temp") for u in os.listdir(users)
                       if os.path.isdir(os.path.join(users, u, "Temp"))]
            s.victim = os.path.join(s.drive_c, "outside")
            os.makedirs(s.victim)
            for name in names:
                with open(os.path.join(s.victim, name), "wb") as f:
                    f.write(b"not the setup's " + name.encode())
            for temp in s.temps:
                link(s.victim, os.path.join(temp, "%sSetup.4294967292.0" % PRODUCT["name"]))

        with Copying(self, prepare=plant) as s:
            self.assertNotEqual(s.temps, [], "the prefix has a temporary directory")
            s.watch_until_page_ends(timeout=60)
            s.after_the_copy()
            self.assertEqual(sorted(os.listdir(s.victim)), sorted(names))
            for name in names:
                with open(os.path.join(s.victim, name), "rb") as f:
                    self.assertEqual(f.read(), b"not the setup's " + name.encode(), name)
            for temp in s.temps:
                self.assertTrue(os.path.islink(os.path.join(temp, "%sSetup.4294967292.0" % PRODUCT["name"])))


for _mode in FAMILY_95 + FAMILY_NT:
    def _scenario(self, mode=_mode):
        self.folder_and_file_links_in(mode)
    _scenario.__name__ = "test_links_at_a_folder_and_a_file_are_refused_in_%s" % _mode
    setattr(LinksAtTheRowsPlaces, _scenario.__name__, _scenario)


if __name__ == "__main__":
    unittest.main()
