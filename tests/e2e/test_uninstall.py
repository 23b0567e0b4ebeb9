# The uninstaller against an installed prefix whose entry, folders and links were changed as a
# user or an attacker would: it removes exactly what the setup placed and made, all of it or
# nothing, and every run says what happened. The machine is compared with a snapshot of drive_c
# and HKLM\Software taken before the uninstaller ran.
import os
import shutil
import unittest

from harness import IDOK, IDYES, E2EError
from harness import NAME, PROPOSED_DIR, LINK_NAME
from test_product import APP_PATH_KEY, UNINSTALL_KEY, Product, wait_for
from test_shortcut import COMMON_PROGRAMS, lnkinfo

SHORTCUT_DIR = COMMON_PROGRAMS + "\\" + NAME
INSTALL_DIR = PROPOSED_DIR
IDRETRY, IDCANCEL = 4, 2
EXIT_REMOVED, EXIT_NOT_INSTALLED, EXIT_REFUSED, EXIT_PARTS_LEFT, EXIT_CANCELLED = 0, 1, 2, 3, 4
# Another product's folder, as long as this product's, so that a link moved to it keeps its structure.
OTHER = ("Other" * 12)[:len(NAME)]
IN_USE = (NAME + " cannot be removed while its files are in use. Close " + NAME + " and every program that uses "
          "these files, then choose Retry:")


def lost(before, after):
    """Files and folders of the snapshot before that are gone or changed, and what came that is
    not the uninstaller's temporary copy (which waits for the restart in the temporary folder);
    and the registry lines that went or came."""
    files_before, reg_before = before
    files_after, reg_after = after
    gone = sorted(p for p in files_before if files_after.get(p, "gone") != files_before[p])
    came = sorted(p for p in files_after if p not in files_before and "/Temp/removeapp." not in "/" + p)
    return gone, came, sorted(set(reg_before) - set(reg_after)), sorted(set(reg_after) - set(reg_before))


class Uninstalled(Product):
    """An installed prefix: the setup ran through to its success message with the default
    destination and shortcut folder."""

    def open(self):
        super().open()
        page = self.to_shortcut_page()
        self.finish_and_close(self.test, page, SHORTCUT_DIR)
        if self.install_dir != INSTALL_DIR:
            raise E2EError("installed into %s" % self.install_dir)

    def drive_c(self, *parts):
        return os.path.join(self.prefix, "drive_c", *parts)

    def write(self, windows_path, data=b"the user's own\n"):
        path = self.unix_path(windows_path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def set_entry(self, name, value):
        self.wine("reg", "add", UNINSTALL_KEY, "/v", name, "/d", value, "/f")

    def quietly(self, exe=INSTALL_DIR + "\\removeapp.exe", cwd=None):
        """Runs an uninstaller with /S and returns its exit code."""
        self.start_setup("/S", exe=exe, cwd=cwd)
        code = self.wait_exit(90)
        if code is None:
            raise E2EError("the quiet uninstaller did not end")
        return code

    def remove_with_question(self):
        """Starts the installed uninstaller, answers Yes, follows its temporary copy and returns
        the lines of the closing message, answered."""
        pid = self.start_program(INSTALL_DIR + "\\removeapp.exe")
        self.answer(self.wait_message_box(timeout=30), IDYES)
        self.test.assertEqual(self.wait_exit(30), 0)
        if self.follow_copy(pid) is None:
            raise E2EError("no temporary copy")
        box = self.wait_message_box(timeout=60)
        self.answer(box, IDOK)
        return box.text.split("\n")

    def installed_files(self):
        root = self.unix_path(INSTALL_DIR)
        return sorted(os.path.relpath(os.path.join(folder, n), root) for folder, _, names in os.walk(root)
                      for n in names)

    def other_products_link(self, windows_path):
        """A shell link of another product: the product's own Quelt link with its target moved to
        C:\\Program files\\Other (the same length, so the link's structure holds)."""
        with open(os.path.join(self.unix_path(SHORTCUT_DIR), LINK_NAME), "rb") as f:
            data = f.read()
        for old, new in (("Program files\\" + NAME, "Program files\\" + OTHER),
                         ("PROGRA~1\\" + NAME, "PROGRA~1\\" + OTHER)):
            data = data.replace(old.encode("latin-1"), new.encode("latin-1"))
            data = data.replace(old.encode("utf-16-le"), new.encode("utf-16-le"))
        path = self.write(windows_path, data)
        self.test.assertEqual(lnkinfo(path)["Local path"], "C:\\Program files\\" + OTHER + "\\quelt.exe")
        return path


class HostileEntries(unittest.TestCase):
    def test_every_disguised_folder_is_refused_and_a_changed_shortcut_folder_loses_no_other_link(self):
        with Uninstalled(self) as s:
            # The user's files that a removal gone wrong would take.
            for path in ("C:\\notes.wri", "C:\\quelt.cfg", "C:\\windows\\notes.wri", "C:\\Program files\\quelt.cfg"):
                s.write(path)
            os.makedirs(s.drive_c("windows", "audio"))
            s.other_products_link(COMMON_PROGRAMS + "\\Readme.lnk")
            s.other_products_link(COMMON_PROGRAMS + "\\Uninstall.lnk")
            before = s.state()
            for value in ("C:\\.", PROPOSED_DIR + "\\..", "\\\\?\\C:\\", "\\\\.\\C:", "\\\\server",
                          "C:\\windows", PROPOSED_DIR + "\\..\\..\\windows", "C:\\Program Files",
                          "C:\\users", "Quelt", "", PROPOSED_DIR + "\\"):
                s.set_entry("Progdir", value)
                self.assertEqual(s.quietly(), EXIT_REFUSED, value)
                s.set_entry("Progdir", INSTALL_DIR)
                self.assertEqual(lost(before, s.state()), ([], [], [], []), value)

            # Scdir names the all-users Programs folder: the links are found by the record, which
            # names them by their own paths, so another product's links of the same names stay.
            s.set_entry("Scdir", COMMON_PROGRAMS)
            self.assertEqual(s.quietly(), EXIT_REMOVED)
            gone, came, _, _ = lost(before, s.state())
            self.assertEqual([p for p in gone if not p.lower().startswith(INSTALL_DIR[3:].replace("\\", "/").lower() + "/")
                              and not p.lower().startswith(SHORTCUT_DIR[3:].replace("\\", "/").lower())], [])
            self.assertEqual(came, [])
            self.assertEqual(s.installed_files(), ["removeapp.exe"], "the rest waits for the restart")
            for name in ("Readme.lnk", "Uninstall.lnk"):
                self.assertEqual(lnkinfo(os.path.join(s.unix_path(COMMON_PROGRAMS), name))["Local path"],
                                 "C:\\Program files\\" + OTHER + "\\quelt.exe")
            self.assertFalse(os.path.exists(s.unix_path(SHORTCUT_DIR)), "the recorded links and their folder go")

    def test_links_inside_the_installation_are_not_followed(self):
        with Uninstalled(self) as s:
            # The user's folder with files of the names in \pages, and a quelt.cfg the user keeps.
            mine = s.drive_c("users", "Public", "mine")
            os.makedirs(mine)
            pages = s.unix_path(INSTALL_DIR + "\\pages")
            for name in os.listdir(pages):
                shutil.copy(os.path.join(pages, name), os.path.join(mine, name))
            with open(os.path.join(mine, "text01.tx_"), "ab") as f:
                f.write(b"the user's own")
            shutil.rmtree(pages)
            os.symlink(mine, pages)
            cfg = s.unix_path(INSTALL_DIR + "\\quelt.cfg")
            kept_cfg = s.write("C:\\users\\Public\\quelt.cfg", b"the user's settings\n")
            os.unlink(cfg)
            os.symlink(kept_cfg, cfg)
            before = s.state()
            lines = s.remove_with_question()
            self.assertEqual(lines[0], "These parts of " + NAME + " could not be removed:")
            self.assertIn(INSTALL_DIR + "\\pages (kept: a link, not followed)", lines)
            gone, _, _, _ = lost(before, s.state())
            self.assertEqual([p for p in gone if "users/Public" in p], [], "nothing behind a link is lost")
            self.assertTrue(os.path.islink(pages))
            with open(kept_cfg, "rb") as f:
                self.assertEqual(f.read(), b"the user's settings\n")

    def test_a_link_to_a_file_with_the_placed_bytes_is_not_followed(self):
        # A link to a file shows as the file itself, bytes included; deleting it would delete
        # what it points at.
        with Uninstalled(self) as s:
            mine = s.drive_c("users", "Public", "mine")
            os.makedirs(mine)
            links = {}
            for folder, name in ((INSTALL_DIR, "quelt.cfg"), (SHORTCUT_DIR, "Readme.lnk")):
                link = s.unix_path(folder + "\\" + name)
                target = os.path.join(mine, name)
                shutil.copy(link, target)
                with open(target, "rb") as f:
                    links[link] = (target, f.read())
                os.unlink(link)
                os.symlink(target, link)
            before = s.state()
            lines = s.remove_with_question()
            self.assertEqual(lines[0], "These parts of " + NAME + " could not be removed:")
            for path in (INSTALL_DIR + "\\quelt.cfg", SHORTCUT_DIR + "\\Readme.lnk"):
                self.assertIn(path + " (kept: a link, not followed)", lines)
            gone, _, _, _ = lost(before, s.state())
            self.assertEqual([p for p in gone if "users/Public" in p], [], "nothing behind a link is lost")
            for link, (target, data) in links.items():
                self.assertTrue(os.path.islink(link), link)
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), data, target)
            self.assertFalse(os.path.exists(s.unix_path(INSTALL_DIR + "\\notes.wri")), "the rest is removed")

    def test_changed_files_the_users_own_and_a_folder_that_was_there_before_stay(self):
        with Product(self) as s:
            page = s.next_page("I Agree")
            s.key(page.hwnd, "Enter")
            page = s.next_page("Next")
            os.makedirs(s.unix_path(INSTALL_DIR))
            s.install_dir = s.text(page.hwnd, 101)
            s.install_into_existing(page)
            notes = s.unix_path(INSTALL_DIR + "\\notes.wri")
            with open(notes, "ab") as f:
                f.write(b"edited")
            question, closing = s.uninstall()
            self.assertEqual(closing, "These parts of %s could not be removed:\n%s\\notes.wri (kept: changed since "
                                      "it was installed)" % (NAME, INSTALL_DIR))
            # The changed file is still named by the record: the uninstaller and the entry stay
            # with it, and the removal runs again once the user has seen to it.
            self.assertEqual(sorted(os.listdir(s.unix_path(INSTALL_DIR))), ["notes.wri", "removeapp.exe"])
            self.assertNotEqual(s.uninstall_key(), {})
            os.unlink(notes)
            question, closing = s.uninstall()
            self.assertEqual(closing, NAME + " was removed.")
            self.assertTrue(os.path.isdir(s.unix_path(INSTALL_DIR)), "the folder that was there before stays")
            s.check_removed(self, INSTALL_DIR)


class MissingAndInUse(unittest.TestCase):
    def test_an_installation_folder_that_is_gone_offers_to_remove_only_the_entry(self):
        with Uninstalled(self) as s:
            os.rename(s.unix_path(INSTALL_DIR), s.drive_c("moved"))
            before = s.state()
            s.start_program("C:\\moved\\removeapp.exe")
            box = s.wait_message_box(timeout=30)
            self.assertEqual(box.text, "The folder of %s no longer exists:\n%s\n\nRemove %s from the list of "
                                       "installed programs?" % (NAME, INSTALL_DIR, NAME))
            s.answer(box, IDYES)
            self.assertEqual(s.wait_exit(30), 0)
            gone, came, removed, added = lost(before, s.state())
            self.assertEqual((gone, came, added), ([], [], []))
            self.assertTrue(any(line.endswith("\\Uninstall\\" + NAME + "]") for line in removed), removed)
            self.assertEqual(s.uninstall_key(), {})
            self.assertEqual(s.reg_query(APP_PATH_KEY), {})
            self.assertTrue(os.path.exists(os.path.join(s.unix_path(SHORTCUT_DIR), LINK_NAME)))

    def test_quelt_held_open_asks_to_retry_removes_nothing_and_retry_removes_everything(self):
        with Uninstalled(self) as s:
            rc, rows = s.driver.call("hold", INSTALL_DIR + "\\quelt.exe")
            self.assertEqual(rc, 0, rows)
            before = s.state()
            # Started from its own folder, as from a file browser there.
            pid = s.start_setup("", exe=INSTALL_DIR + "\\removeapp.exe", cwd=INSTALL_DIR)
            s.answer(s.wait_message_box(timeout=30), IDYES)
            self.assertEqual(s.wait_exit(30), 0)
            self.assertIsNotNone(s.follow_copy(pid))
            box = s.wait_message_box(timeout=60)
            self.assertEqual(box.text, IN_USE + "\n" + INSTALL_DIR + "\\quelt.exe")
            self.assertEqual(sorted(box.buttons), [IDCANCEL, IDRETRY])
            self.assertEqual(lost(before, s.state()), ([], [], [], []), "nothing is removed while a file is in use")
            s.driver.call("release")
            s.answer(box, IDRETRY)
            box = s.wait_message_box(timeout=60)
            self.assertEqual(box.text, NAME + " was removed.")
            s.answer(box, IDOK)
            self.assertEqual(s.wait_exit(60), 0)
            self.assertFalse(os.path.exists(s.unix_path(INSTALL_DIR)), "the folder the first process ran in goes")
            s.check_removed(self, INSTALL_DIR)

    def test_retry_while_the_file_is_still_in_use_asks_again_and_removes_nothing(self):
        # Retry looks at every file again: while one is still held the question comes back, and
        # nothing of the installation goes meanwhile (no half removal, nothing left to the restart).
        with Uninstalled(self) as s:
            held = INSTALL_DIR + "\\quelt.exe"
            rc, rows = s.driver.call("hold", held)
            self.assertEqual(rc, 0, rows)
            before = s.state()
            pid = s.start_program(INSTALL_DIR + "\\removeapp.exe")
            s.answer(s.wait_message_box(timeout=30), IDYES)
            self.assertEqual(s.wait_exit(30), 0)
            self.assertIsNotNone(s.follow_copy(pid))
            for _ in range(2):
                box = s.wait_message_box(timeout=60)
                self.assertEqual(box.text, IN_USE + "\n" + held)
                self.assertEqual(lost(before, s.state()), ([], [], [], []), "nothing is removed while a file is held")
                s.answer(box, IDRETRY)
                self.assertTrue(s.wait_gone(box.hwnd, 30))
            box = s.wait_message_box(timeout=60)
            self.assertEqual(box.text, IN_USE + "\n" + held, "asked again while the file is held")
            s.answer(box, IDCANCEL)
            self.assertEqual(s.wait_exit(60), 0)
            self.assertEqual(lost(before, s.state()), ([], [], [], []), "Cancel leaves the installation whole")
            s.driver.call("release")

    def test_a_running_quelt_is_named_and_retry_after_closing_it_removes_everything(self):
        with Uninstalled(self) as s:
            s.start_program(INSTALL_DIR + "\\quelt.exe")
            quelt = s.wait_window("Quelt", "Quelt", timeout=30)
            pid = s.start_program(INSTALL_DIR + "\\removeapp.exe")
            s.answer(s.wait_message_box(timeout=30), IDYES)
            self.assertEqual(s.wait_exit(30), 0)
            self.assertIsNotNone(s.follow_copy(pid))
            box = s.wait_message_box(timeout=60)
            self.assertEqual(box.text, IN_USE + "\n" + INSTALL_DIR + "\\quelt.exe")
            self.assertTrue(os.path.exists(s.unix_path(INSTALL_DIR + "\\quelt.cfg")))
            s.close_window(quelt.hwnd)
            self.assertTrue(s.wait_gone(quelt.hwnd, 30))
            self.assertTrue(wait_for(lambda: not any(w.title == "Quelt" for w in s.windows()), timeout=30))
            s.answer(box, IDRETRY)
            box = s.wait_message_box(timeout=60)
            if box.text.startswith(IN_USE):  # the program had not yet ended
                s.answer(box, IDRETRY)
                box = s.wait_message_box(timeout=60)
            self.assertEqual(box.text, NAME + " was removed.")
            s.answer(box, IDOK)
            self.assertEqual(s.wait_exit(60), 0)
            self.assertFalse(os.path.exists(s.unix_path(INSTALL_DIR)))

    def test_on_the_95_family_the_copy_and_its_folder_go_through_wininit(self):
        with Uninstalled(self) as s:
            s.set_windows_version("win95")
            wininit = s.drive_c("windows", "WININIT.INI")
            self.assertFalse(os.path.exists(wininit))
            question, closing = s.uninstall()
            self.assertEqual(closing, NAME + " was removed.")
            self.assertFalse(os.path.exists(s.unix_path(INSTALL_DIR)))
            with open(wininit, "rb") as f:
                lines = f.read().decode("latin-1").split("\r\n")
            self.assertEqual(lines[0], "[rename]")
            copies = [line for line in lines[1:] if line]
            self.assertEqual(len(copies), 2, lines)
            self.assertTrue(copies[1].startswith("NUL=") and copies[0].startswith(copies[1] + "\\"), copies)
            # The copy's folder in the temporary directory, made for it and holding only it.
            temps = [os.path.join(folder, d) for folder, dirs, _ in os.walk(s.drive_c("users")) for d in dirs
                     if d.startswith("removeapp.")]
            self.assertEqual(len(temps), 1, temps)
            self.assertEqual([n.startswith("removeapp-") and n.endswith(".exe") for n in os.listdir(temps[0])], [True])

    def test_quietly_a_file_in_use_cancels_with_its_exit_code(self):
        with Uninstalled(self) as s:
            s.driver.call("hold", INSTALL_DIR + "\\quelt.exe")
            before = s.state()
            self.assertEqual(s.quietly(), EXIT_CANCELLED)
            self.assertEqual(lost(before, s.state()), ([], [], [], []))
            s.driver.call("release")
            self.assertEqual(s.quietly(), EXIT_REMOVED)
            self.assertEqual(s.installed_files(), ["removeapp.exe"])
            s.restart()
            self.assertFalse(os.path.exists(s.unix_path(INSTALL_DIR)))
            s.check_removed(self, INSTALL_DIR)


if __name__ == "__main__":
    unittest.main()
