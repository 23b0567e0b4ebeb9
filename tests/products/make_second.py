#!/usr/bin/env python3
"""Writes the files of the second product folder (tests/products/second/files), a vendor's
product unlike the sample: other contents and sizes, one file over 3 MB, more than 6,440 kB
in all, the twelve pages given ready packed, and quelt.exe as a small PE image that can be
signed (it is not run: it only returns). It gives no removeapp.exe: the build gives the setup's
own uninstaller.

    make_second.py SZDD_TOOL        (the packer of the native build, build/native/bin/szdd)

The bytes are the same on every run; the folder is kept in the tree as written."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = os.path.join(HERE, "second", "files")

# Installed name and size of rows 12 to 23 but the uninstaller's.
SIZES = [("pages/index.dat", 1000), ("quelt.kbm", 250000), ("quelt.cfg", 777), ("runlib0.dll", 45000),
         ("quelt.exe", 300000), ("qhelp.hlp", 1500000), ("notes.wri", 12345),
         ("frames.dat", 3300000), ("audio/clips.dat", 400000), ("audio/theme.mp3", 900000),
         ("playmp3.dll", 260000)]
PAGE_SIZES = [2100, 5333, 2901, 7777, 4000, 3003, 6150, 2222, 8888, 4567, 12001, 999]
PHRASE = b"The second product's own bytes, which no sample generator makes. "


def filler(name, size):
    """Blocks of 4096 bytes that each say which file and block they are, so that a byte out of
    place shows; the rest of a block is a phrase turned by the block's number."""
    out = bytearray()
    block = 0
    while len(out) < size:
        head = b"%s block %08d\r\n" % (name.encode(), block)
        turn = block % len(PHRASE)
        body = (PHRASE[turn:] + PHRASE[:turn]) * (4096 // len(PHRASE) + 1)
        out += (head + body)[:4096]
        block += 1
    return bytes(out[:size])


def pe_image(subsystem_gui=True):
    """A PE32 image of one section whose entry point returns 0: enough to sign and to load."""
    dos = bytearray(64)
    dos[0:2] = b"MZ"
    struct.pack_into("<I", dos, 0x3C, 0x40)
    coff = struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, 0xE0, 0x0102)
    optional = struct.pack("<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII",
                           0x10B, 2, 30, 0x200, 0, 0, 0x1000, 0x1000, 0x2000, 0x400000, 0x1000, 0x200,
                           4, 0, 0, 0, 4, 0, 0, 0x2000, 0x200, 0, 2 if subsystem_gui else 3, 0,
                           0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    optional += bytes(16 * 8)
    section = struct.pack("<8sIIIIIIHHI", b".text", 0x1000, 0x1000, 0x200, 0x200, 0, 0, 0, 0, 0x60000020)
    headers = bytes(dos) + b"PE\0\0" + coff + optional + section
    headers += bytes(0x200 - len(headers))
    code = b"\x31\xC0\xC2\x10\x00"  # xor eax, eax; ret 16
    return headers + code + bytes(0x200 - len(code))


def page(number, size):
    line = 0
    text = b""
    while len(text) < size:
        line += 1
        text += b"Second product, guide page %02d, line %04d: installing the vendor's own files.\r\n" % (number, line)
    return text[:size - 2] + b"\r\n"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    szdd = sys.argv[1]
    shutil.rmtree(FILES, ignore_errors=True)
    for name, size in SIZES:
        if name == "quelt.exe":
            image = pe_image()
            data = image + filler(name, size - len(image))
        else:
            data = filler(name, size)
        write(os.path.join(FILES, name), data)
    with tempfile.TemporaryDirectory() as work:
        for number, size in enumerate(PAGE_SIZES, 1):
            plain = os.path.join(work, "text%02d.txt" % number)
            write(plain, page(number, size))
            subprocess.run([szdd, "compress", plain, os.path.join(FILES, "pages", "text%02d.tx_" % number)], check=True)


if __name__ == "__main__":
    main()
