# Started without an argument from inside the medium's folder, as from a file manager: the current
# directory is the source directory, and the installation runs through to its end.
import os
import shutil
import unittest
from harness import NAME

from test_copy import ORIGINALS, ROWS, read
from test_shortcut import COMMON_PROGRAMS, Installing


class StartedFromTheMediumFolder(Installing):
    """The medium's files in D:\\SETUP (not at the drive root, where a lost directory would still
    find them), SETUP.EXE started with an empty argument string and D:\\SETUP as its directory."""

    def prepare_prefix(self):
        root = self.medium()
        folder = os.path.join(self.medium_dir, "SETUP")
        os.mkdir(folder)
        for name in os.listdir(self.medium_dir):
            if name != "SETUP":
                shutil.move(os.path.join(self.medium_dir, name), folder)
        self.medium_dir = folder
        self.medium_root = root + "SETUP"

    def open(self):
        super(Installing, self).open()
        self.start_setup("", exe=self.medium_root + "\\SETUP.EXE", cwd=self.medium_root)


class EmptyArgument(unittest.TestCase):
    def test_the_current_directory_is_the_medium_and_the_installation_completes(self):
        with StartedFromTheMediumFolder(self) as s:
            page = s.to_shortcut_page()
            s.finish_and_close(self, page, COMMON_PROGRAMS + "\\" + NAME)
            s.check_installed(self, COMMON_PROGRAMS + "\\" + NAME)
            base = s.unix_path(s.install_dir)
            for row, (_, dest) in enumerate(ROWS):
                self.assertEqual(read(os.path.join(base, dest)), read(os.path.join(ORIGINALS, dest)), dest)
            # The two payload files that stay were written into the medium's folder.
            for name in ("text11.tx_", "text12.tx_"):
                self.assertTrue(os.path.isfile(os.path.join(s.medium_dir, name)), name)
