# Links planted in the shortcut folder, as someone who can write there would plant them: a symbolic
# link at each shortcut's name, and the folder the setup names inside the browsed one as a link. The
# elevated setup writes through none of them: each stays as it was, the one warning after "Finnish"
# names it, and what it points at keeps its bytes. A folder the user typed may itself be a link: the
# user chose exactly that folder. Each scenario runs SETUP.EXE in its own fresh prefix.
import os
import unittest

from harness import IDOK, IDYES, Session
from harness import NAME, LINK_NAME
from test_copy import disk_tree as tree
from test_planted_dlls import switch_missing
from test_shortcut import IDC_SHORTCUT_DIR, SHORTCUTS, SUCCESS, Installing, lnkinfo
from test_versions import expected_programs, report_version

WARNING_HEAD = "The program files are installed, but Setup could not create:"
LINK_AT_NAME = "\n- the shortcut %s, as a link stands at that name (Setup does not write through it)"
LINKED_FOLDER = "\n- the shortcuts in %s, which is a link (Setup does not write through it)"
# What the page asks first about names that do not start this installation, a link among them.
REPLACE_QUESTION = ("The shortcut folder %s already holds " + LINK_NAME.replace("%", "%%") +
                    ", Uninstall.lnk and Readme.lnk, which do not start this installation of " +
                    NAME.replace("%", "%%") + ": they may belong to another program.\nReplace them?")


class Linked(Installing):
    """An installation whose shortcut folder plant(session) has prepared, with C:\\outside holding
    what the links point at. mode: the Windows version Wine reports; switched: the medium's
    SETUP.EXE carries the loader's test switch, so that it takes the older systems' fallback."""

    def __init__(self, test, plant, mode=None, switched=False):
        super().__init__(test)
        self.plant, self.mode, self.switched = plant, mode, switched

    def open(self):
        Session.open(self)
        if self.mode:
            report_version(self, self.mode)
        root = self.medium()
        if self.switched:
            switch_missing(os.path.join(self.medium_dir, "SETUP.EXE"))
        self.folder = expected_programs(self, self.mode) + "\\" + NAME
        self.outside = os.path.join(self.prefix, "drive_c", "outside")
        os.makedirs(os.path.join(self.outside, "folder"))
        for link, _, _ in SHORTCUTS:
            with open(os.path.join(self.outside, link + ".victim"), "wb") as f:
                f.write(b"another program's file that stands for " + link.encode())
        self.plant(self)
        self.before = tree(self.outside)
        self.start_setup(root)

    def shortcut_folder(self):
        return self.unix_path(self.folder)

    def finish_with_warning(self, test, text, shell_opens, asked=False):
        """"Finnish" (asked: Yes to the question whether to replace the three names): the one
        warning with text, the shell window on the folder if it opens, the success message, exit 6
        (installed, but a part failed); nothing outside changed."""
        page = self.to_shortcut_page()
        test.assertEqual(self.text(page.hwnd, IDC_SHORTCUT_DIR), self.folder)
        self.key(page.hwnd, "Enter")
        if asked:
            question = self.wait_message_box(timeout=30, caption="Question")
            test.assertEqual(question.text, REPLACE_QUESTION % self.folder)
            self.answer(question, IDYES)
        warning = self.wait_message_box(timeout=30, caption="Setup warning")
        test.assertEqual(warning.text, WARNING_HEAD + text)
        self.answer(warning, IDOK)
        if shell_opens:
            self.close_shell_window(NAME)
        else:
            test.assertIsNone(self.shell_window(NAME, timeout=1), "a linked folder is not opened")
        box = self.wait_message_box(timeout=30)
        test.assertEqual((box.caption, box.text), SUCCESS)
        self.answer(box, IDOK)
        test.assertEqual(self.wait_exit(), 6, "installed, but a part failed")
        test.assertEqual(tree(self.outside), self.before, "what the links point at is untouched")


def link_at_each_name(s, kind):
    """A link at each shortcut's name: to a file outside ("file"), or to a folder ("folder")."""
    folder = s.shortcut_folder()
    os.makedirs(folder)
    for link, _, _ in SHORTCUTS:
        target = os.path.join(s.outside, link + ".victim") if kind == "file" else os.path.join(s.outside, "folder")
        os.symlink(target, os.path.join(folder, link))


class LinksAtTheShortcutNames(unittest.TestCase):
    def links_stay(self, kind, mode=None, switched=False):
        with Linked(self, lambda s: link_at_each_name(s, kind), mode, switched) as s:
            planted = tree(s.shortcut_folder())
            # Even after a Yes to replacing them, nothing is written through a link.
            s.finish_with_warning(self, "".join(LINK_AT_NAME % (s.folder + "\\" + link) for link, _, _ in SHORTCUTS),
                                  shell_opens=True, asked=True)
            # The links are as they were, and no spare file of the writing is left beside them.
            self.assertEqual(tree(s.shortcut_folder()), planted)

    def test_a_link_to_a_file_at_each_name_is_left_as_it_is_and_named(self):
        # Wine shows a link to a file as the file itself: only its resolved path gives it away.
        self.links_stay("file")

    def test_a_link_to_a_folder_at_each_name_is_left_as_it_is_and_named(self):
        self.links_stay("folder")

    def test_the_older_systems_fallback_leaves_a_link_to_a_folder_at_each_name_in_win95(self):
        # Without GetFinalPathNameByHandleA only the attribute tells a link: the junctions of those
        # systems carry it (a link to a file, which they do not have, would not show; see the README).
        self.links_stay("folder", "win95", switched=True)


class ALinkedShortcutFolder(unittest.TestCase):
    def folder_is_refused(self, mode=None, switched=False):
        def plant(s):
            os.makedirs(os.path.dirname(s.shortcut_folder()), exist_ok=True)
            os.symlink(os.path.join(s.outside, "folder"), s.shortcut_folder())

        with Linked(self, plant, mode, switched) as s:
            s.finish_with_warning(self, LINKED_FOLDER % s.folder, shell_opens=False)
            self.assertTrue(os.path.islink(s.shortcut_folder()))

    def test_the_folder_the_setup_names_may_not_be_a_link(self):
        self.folder_is_refused()

    def test_the_older_systems_fallback_refuses_a_linked_folder_in_win95(self):
        self.folder_is_refused("win95", switched=True)

    def test_a_typed_folder_that_is_a_link_was_chosen_and_takes_the_links(self):
        def plant(s):
            os.symlink(os.path.join(s.outside, "folder"), os.path.join(s.prefix, "drive_c", "Chosen"))

        with Linked(self, plant) as s:
            page = s.to_shortcut_page()
            s.set_text(page.hwnd, IDC_SHORTCUT_DIR, "C:\\Chosen")
            s.finish_and_close(self, page, "C:\\Chosen")
            written = os.path.join(s.outside, "folder")
            self.assertEqual(sorted(os.listdir(written)), sorted(link for link, _, _ in SHORTCUTS))
            for link, target, description in SHORTCUTS:
                info = lnkinfo(os.path.join(written, link))
                self.assertEqual((info.get("Local path"), info.get("Description")),
                                 (s.install_dir + "\\" + target, description))


if __name__ == "__main__":
    unittest.main()
