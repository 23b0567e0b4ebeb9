#!/usr/bin/env python3
# The licence string as the resource compiler stores it: res/make_licence_rc.cmake is run on
# texts with backslashes, quotes, semicolons and empty lines and on the product's licence, the
# script it writes is compiled by windres, and string 189 is read back from the .res file.
# Usage: licence_rc_test.py CMAKE WINDRES
import os
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CMAKE, WINDRES = sys.argv[1], sys.argv[2]


def string_189(res):
    """String 189 of a .res file: block 12 of the string table, entry 13."""
    at = 0
    while at + 8 <= len(res):
        data_size, header_size = struct.unpack_from("<II", res, at)
        header = res[at + 8:at + header_size]
        kind = struct.unpack_from("<HH", header, 0)
        name = struct.unpack_from("<HH", header, 4)
        data = res[at + header_size:at + header_size + data_size]
        at += header_size + data_size
        at += -at % 4
        if kind == (0xFFFF, 6) and name == (0xFFFF, 12):
            offset = 0
            for index in range(16):
                (length,) = struct.unpack_from("<H", data, offset)
                text = data[offset + 2:offset + 2 + 2 * length].decode("utf-16-le")
                if index == 13:
                    return text
                offset += 2 + 2 * length
    raise AssertionError("no string 189 in the compiled resources")


def compiled(text_bytes):
    with tempfile.TemporaryDirectory() as work:
        source, script, res = (os.path.join(work, name) for name in ("licence.txt", "licence.rc", "licence.res"))
        with open(source, "wb") as f:
            f.write(text_bytes)
        subprocess.run([CMAKE, "-DINPUT=" + source, "-DOUTPUT=" + script, "-P",
                        os.path.join(ROOT, "res", "make_licence_rc.cmake")], check=True)
        subprocess.run([WINDRES, "-O", "res", "-i", script, "-o", res], check=True)
        with open(res, "rb") as f:
            return string_189(f.read())


class LicenceString(unittest.TestCase):
    def test_each_paragraph_reaches_the_string_as_it_stands(self):
        cases = [
            ("backslashes and quotes",
             b'Files go to C:\\Program files\\Quelt\\ and "\\\\server\\share".\n'
             b'A "quoted" word, a trailing backslash \\\nand \\n\\r\\t that are not escapes\n',
             'Files go to C:\\Program files\\Quelt\\ and "\\\\server\\share".\r\n\r\n'
             'A "quoted" word, a trailing backslash \\\r\n\r\nand \\n\\r\\t that are not escapes\r\n'),
            ("empty lines separate once, wherever they stand",
             b"\n\nFirst\n\nSecond\n\n\n\nThird\n\n",
             "First\r\n\r\nSecond\r\n\r\nThird\r\n"),
            ("Windows-1252 bytes, as the description's reader writes them, are their characters",
             b"Caf\xe9 \x97 \x80" b"5 \x93quoted\x94 \xa9\n",
             "Caf\u00e9 \u2014 \u20ac5 \u201cquoted\u201d \u00a9\r\n"),
            ("CR LF line ends, semicolons and brackets",
             b"One; two [three]\r\n\r\nFour;\r\nfive",
             "One; two [three]\r\n\r\nFour;\r\n\r\nfive\r\n"),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(compiled(text), expected)

    def test_the_products_licence_is_its_paragraphs_in_41_lines(self):
        with open(os.path.join(ROOT, "res", "licence.txt"), "rb") as f:
            text = f.read()
        string = compiled(text)
        paragraphs = [line for line in text.decode("ascii").splitlines() if line]
        self.assertEqual(string, "\r\n\r\n".join(paragraphs) + "\r\n")
        self.assertEqual(string.count("\r\n"), 41)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
