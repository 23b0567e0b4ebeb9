# The second product folder as a vendor ships it: its signed medium installs under Wine, every
# placed byte is the folder's (its signed program: the folder's bytes and a signature that
# verifies), the uninstaller the folder does not give is the setup's own, signed, and removes the
# installation, and its description reaches the agreement, the free-space label and the registry.
# Run by tests/products/run.sh, which builds the medium and sets:
#   QUELT_DIST, QUELT_GEN   the signed medium and the generated folder of its build tree
#   PRODUCT_FOLDER          the product folder;   SIGN_CA   the certificate the signatures verify against
import json
import os
import re
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import GEN, NAME, REQUIRED_KB, UNINSTALL_KEY, E2EError, ansi  # noqa: E402
from test_shortcut import COMMON_PROGRAMS, Installing  # noqa: E402

FOLDER = os.environ["PRODUCT_FOLDER"]
SIGN_CA = os.environ["SIGN_CA"]
SIGNED = ("quelt.exe", "removeapp.exe")
AGREEMENT_TEXT, BROWSE, FREE_SPACE = 199, 100, 103


def read(path):
    with open(path, "rb") as f:
        return f.read()


def without_signature(path, work):
    """The program as it was before signing: the signature taken off and the image checksum,
    which signing sets, put back to the folder's."""
    out = os.path.join(work, os.path.basename(path) + ".unsigned")
    done = subprocess.run(["osslsigncode", "remove-signature", "-in", path, "-out", out],
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    assert done.returncode == 0, done.stdout.decode(errors="replace")
    data = bytearray(read(out))
    os.unlink(out)
    return data


def checksum_at(data):
    return struct.unpack_from("<I", data, 0x3C)[0] + 24 + 64


class SecondProduct(unittest.TestCase):
    def test_the_signed_medium_installs_the_folders_bytes_and_its_description(self):
        with open(os.path.join(GEN, "product.json")) as f:
            product = json.load(f)
        self.assertFalse(product["sample"])
        self.assertEqual(product["name"], "Tessel", "the second product has a name of its own")
        with Installing(self) as s:
            page = s.next_page("I Agree")
            # The folder's licence (UTF-8 with a byte-order mark, more than 32,000 characters,
            # some outside ASCII) is on the page whole, in the setup's code page.
            paragraphs = [line for line in read(os.path.join(FOLDER, "licence.txt")).decode("utf-8-sig").splitlines()
                          if line.strip()]
            licence = "\r\n\r\n".join(paragraphs) + "\r\n"
            self.assertGreater(len(licence), 32000)
            self.assertTrue(any(ord(c) > 0x7F for c in licence))
            shown = s.text(page.hwnd, AGREEMENT_TEXT)
            self.assertEqual(len(shown), len(licence))
            self.assertEqual(shown, ansi(licence, "cp1252"))
            s.key(page.hwnd, "Enter")
            page = s.next_page("Next")
            s.install_dir = s.text(page.hwnd, 101)
            s.click(page.hwnd, BROWSE)
            browser = s.wait_window("#32770", "Setup - directory", owner=page.hwnd)
            label = s.text(browser.hwnd, FREE_SPACE)
            self.assertRegex(label, r"^ Available: \d+ KB, Required: %d KB$" % REQUIRED_KB)
            self.assertEqual(REQUIRED_KB, 7300)
            s.key(browser.hwnd, "Escape")
            self.assertTrue(s.wait_gone(browser.hwnd, 10))
            s.key(page.hwnd, "Enter")
            page = s.wait_page(timeout=20, exclude=s.seen)
            s.seen.append(page)
            if s.button_text(page) != "Finnish":
                page = s.next_page("Finnish", timeout=120)
            s.finish_and_close(self, page, COMMON_PROGRAMS + "\\" + NAME)

            base = s.unix_path(s.install_dir)
            files = os.path.join(FOLDER, "files")
            given = sorted(os.path.relpath(os.path.join(d, n), files) for d, _, names in os.walk(files)
                           for n in names)
            placed = sorted(os.path.relpath(os.path.join(d, n), base) for d, _, names in os.walk(base)
                            for n in names)
            # The folder gives no uninstaller: the setup's own, built for the product, is placed.
            self.assertNotIn("removeapp.exe", given)
            self.assertEqual(placed, sorted(given + ["removeapp.exe"]))
            self.assertGreater(max(os.path.getsize(os.path.join(files, n)) for n in given), 3000000)
            for name in given:
                mine, theirs = read(os.path.join(base, name)), read(os.path.join(files, name))
                if name not in SIGNED:
                    self.assertEqual(mine, theirs, name)
                    continue
                verified = subprocess.run(["osslsigncode", "verify", "-CAfile", SIGN_CA, "-in",
                                           os.path.join(base, name)], stdin=subprocess.DEVNULL,
                                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                self.assertEqual(verified.returncode, 0, verified.stdout.decode(errors="replace"))
                self.assertIn("Timestamp is not available", verified.stdout.decode(errors="replace"),
                              "no timestamp server was given")
                unsigned = without_signature(os.path.join(base, name), s.dir)
                at = checksum_at(unsigned)
                unsigned[at:at + 4] = theirs[at:at + 4]
                self.assertEqual(bytes(unsigned), theirs, name)
                self.assertGreater(len(mine), len(theirs), "%s carries its signature" % name)

            uninstaller = os.path.join(base, "removeapp.exe")
            self.assertEqual(read(uninstaller), read(os.path.join(GEN, "originals", "removeapp.exe")))
            verified = subprocess.run(["osslsigncode", "verify", "-CAfile", SIGN_CA, "-in", uninstaller],
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            self.assertEqual(verified.returncode, 0, verified.stdout.decode(errors="replace"))

            entry = s.reg_query(UNINSTALL_KEY)
            self.assertEqual(entry["Publisher"], ("REG_SZ", "Second Vendor Ltd."))
            self.assertEqual(entry["DisplayVersion"], ("REG_SZ", "2.3.1"))

            # The harness names the program that did not start, whichever it was.
            notes = s.install_dir + "\\notes.wri"
            with self.assertRaisesRegex(E2EError, "^" + re.escape(notes) + " did not start"):
                s.start_setup("", exe=notes)

            # The setup's uninstaller removes the vendor's installation quietly; its own file
            # waits for the restart.
            s.start_setup("/S", exe=s.install_dir + "\\removeapp.exe")
            self.assertEqual(s.wait_exit(90), 0)
            self.assertEqual(sorted(os.listdir(base)), ["removeapp.exe"])
            self.assertEqual(s.reg_query(UNINSTALL_KEY), {})


if __name__ == "__main__":
    unittest.main()
