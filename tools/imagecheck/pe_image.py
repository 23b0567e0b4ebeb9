#!/usr/bin/env python3
# Reads a built Windows image the way the loader does: headers, sections, the
# import table and the resources. Standard library only.
#   pe_image.py check IMAGE ALLOWED_LIST [LEVEL]   what the image asks of the system (exit 1 on a
#                                          fault); LEVEL the manifest's execution level (requireAdministrator)
#   pe_image.py sizes IMAGE                section sizes and the size without the resources
#   pe_image.py manifest IMAGE             the application manifest resource, as stored
"""PE32 reader for the setup's image checks."""
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

IMAGE_FILE_MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
RT_MANIFEST = 24
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1
IMPORT_DIRECTORY, RESOURCE_DIRECTORY = 1, 2
# The only DLLs a program may import statically; every other one is loaded by
# full path through the loader's table (src/state/system_dlls_win.h says why).
SAFE_DLLS = ("kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll")

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY_V1 = "urn:schemas-microsoft-com:compatibility.v1"
# Windows Vista, 7, 8, 8.1 and 10 (11 shares the last).
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10",
}
# The C runtime's wide-character functions; the Win32 ones are known by their A twin.
WIDE_RUNTIME = re.compile(r"^_?(wcs|wmem|w?printf$|wscanf|[sfv]?w(printf|scanf)|vs?wprintf|vfwprintf|fgetw|fputw|"
                          r"getwc|putwc|mbrtowc|wcrtomb|mbsrtowcs|wcsrtombs|btowc|wctob|wfopen|wgetenv|wopen|wstat)")


class ImageError(Exception):
    pass


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ImageError("not an MZ image")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ImageError("no PE signature")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        if self.magic != PE32_MAGIC:
            raise ImageError("not PE32 (optional header magic 0x%X)" % self.magic)
        (self.os_version, self.image_version, self.subsystem_version) = (
            struct.unpack_from("<HH", data, optional + 40), struct.unpack_from("<HH", data, optional + 44),
            struct.unpack_from("<HH", data, optional + 48))
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directory_count = struct.unpack_from("<I", data, optional + 92)[0]
        self.directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i) for i in range(directory_count)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            name, vsize, rva, raw_size, raw_at = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode("latin-1"), vsize, rva, raw_size, raw_at))

    def offset(self, rva):
        for _, vsize, start, raw_size, raw_at in self.sections:
            if start <= rva < start + max(vsize, raw_size):
                if rva - start >= raw_size:
                    raise ImageError("RVA 0x%X lies outside the file" % rva)
                return raw_at + rva - start
        raise ImageError("RVA 0x%X in no section" % rva)

    def u32(self, rva):
        return struct.unpack_from("<I", self.data, self.offset(rva))[0]

    def text(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("latin-1")

    def imports(self):
        """[(dll, name or None, ordinal or None)] in table order."""
        rva, size = self.directories[IMPORT_DIRECTORY] if len(self.directories) > IMPORT_DIRECTORY else (0, 0)
        found = []
        while rva and size:
            lookup, _, _, name_rva, first_thunk = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            if not name_rva:
                break
            dll = self.text(name_rva)
            thunk = lookup or first_thunk
            while True:
                entry = self.u32(thunk)
                if not entry:
                    break
                if entry & 0x80000000:
                    found.append((dll, None, entry & 0xFFFF))
                else:
                    found.append((dll, self.text(entry + 2), None))
                thunk += 4
            rva += 20
        return found

    def resource(self, kind, ident):
        """The bytes of the first language of resource (kind, ident), both numbers; None if absent."""
        base = self.directories[RESOURCE_DIRECTORY][0] if len(self.directories) > RESOURCE_DIRECTORY else 0
        if not base:
            return None

        def entries(directory_rva):
            at = self.offset(directory_rva)
            named, numbered = struct.unpack_from("<HH", self.data, at + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
                yield name, target

        def child(directory_rva, wanted):
            for name, target in entries(directory_rva):
                if not name & 0x80000000 and (wanted is None or name == wanted):
                    return target
            return None

        level = base
        for wanted in (kind, ident, None):
            target = child(level, wanted)
            if target is None:
                return None
            if target & 0x80000000:
                level = base + (target & 0x7FFFFFFF)
            else:
                data_rva, size = struct.unpack_from("<II", self.data, self.offset(base + target))
                at = self.offset(data_rva)
                return self.data[at:at + size]
        return None


def read_allowed(path):
    """{dll (lower case): set of names}; each group starts with [dll] and must say where it
    comes from on a "from:" line before its names."""
    groups, sources, dll = {}, {}, None
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("[") and line.endswith("]"):
                dll = line[1:-1].strip().lower()
                groups.setdefault(dll, set())
            elif dll is None:
                raise ImageError("%s:%d: a name before the first [dll] group" % (path, number))
            elif line.startswith("from:"):
                sources[dll] = line[5:].strip()
            elif dll not in sources:
                raise ImageError("%s:%d: group [%s] does not say where its names come from" % (path, number, dll))
            else:
                groups[dll].update(line.split())
    return groups


def check_manifest(blob, level="requireAdministrator"):
    """Faults of the application manifest's bytes (an empty list when it is sound); level is
    the execution level the program must ask for."""
    if blob is None:
        return ["no application manifest (resource type 24, id 1)"]
    try:
        root = ElementTree.fromstring(blob)
    except ElementTree.ParseError as e:
        return ["the manifest is not well-formed XML: %s" % e]
    faults = []
    if root.tag != "{%s}assembly" % ASM_V1 or root.get("manifestVersion") != "1.0":
        faults.append("the manifest's root is %s, not an assembly of manifest version 1.0" % root.tag)
    levels = [e.get("level") for e in root.iter("{%s}requestedExecutionLevel" % ASM_V3)]
    if levels != [level]:
        faults.append("requestedExecutionLevel is %s, not %s" % (levels or "missing", level))
    ids = [e.get("Id", "").lower() for e in root.iter("{%s}supportedOS" % COMPATIBILITY_V1)]
    for guid, name in SUPPORTED_OS.items():
        if guid not in ids:
            faults.append("supportedOS lacks %s %s" % (name, guid))
    for guid in ids:
        if guid not in SUPPORTED_OS:
            faults.append("supportedOS names an unknown system %s" % guid)
    for identity in root.iter("{%s}assemblyIdentity" % ASM_V1):
        if identity.get("name", "").lower() == "microsoft.windows.common-controls":
            faults.append("the manifest depends on the common controls %s" % identity.get("version"))
    return faults


def check(image, allowed, level="requireAdministrator"):
    faults = []
    if image.machine != IMAGE_FILE_MACHINE_I386:
        faults.append("machine 0x%X, not i386" % image.machine)
    if image.subsystem != IMAGE_SUBSYSTEM_WINDOWS_GUI:
        faults.append("subsystem %d, not the Windows GUI (2)" % image.subsystem)
    if image.subsystem_version != (4, 0):
        faults.append("subsystem version %d.%d, not 4.0" % image.subsystem_version)
    everything = set().union(*allowed.values()) if allowed else set()
    for dll, name, ordinal in image.imports():
        where = "%s!%s" % (dll, name if name is not None else "#%d" % ordinal)
        if dll.lower() not in SAFE_DLLS:
            faults.append("%s: a static import outside %s" % (where, ", ".join(d.upper() for d in SAFE_DLLS)))
        elif name is None:
            faults.append("%s: imported by ordinal" % where)
        elif dll.lower() not in allowed:
            faults.append("%s: the DLL is not on the list" % where)
        elif name.endswith("W") and name[:-1] + "A" in everything or WIDE_RUNTIME.match(name):
            faults.append("%s: a Unicode function (ANSI functions only)" % where)
        elif name not in allowed[dll.lower()]:
            faults.append("%s: not on the Windows 95 list" % where)
    return faults + check_manifest(image.resource(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID), level)


def sizes(image, path):
    total = len(image.data)
    resources = sum(raw for name, _, _, raw, _ in image.sections if name == ".rsrc")
    print("%-10s %10s %10s" % ("section", "in memory", "in file"))
    for name, vsize, _, raw, _ in image.sections:
        print("%-10s %10d %10d" % (name, vsize, raw))
    print("%s: %d bytes, of them %d resources" % (path, total, resources))
    print("everything but the resources: %d bytes (%.1f KiB; goal 48 KiB = 49152)" %
          (total - resources, (total - resources) / 1024.0))


def main(argv):
    if len(argv) < 3 or argv[1] not in ("check", "sizes", "manifest") or (argv[1] == "check") != (len(argv) in (4, 5)):
        print(__doc__ + "\nusage: pe_image.py check IMAGE LIST [LEVEL] | sizes IMAGE | manifest IMAGE", file=sys.stderr)
        return 2
    with open(argv[2], "rb") as f:
        try:
            image = Image(f.read())
        except (ImageError, struct.error) as e:
            print("%s: %s" % (argv[2], e))
            return 1
    if argv[1] == "sizes":
        sizes(image, argv[2])
        return 0
    if argv[1] == "manifest":
        blob = image.resource(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID)
        if blob is None:
            return 1
        sys.stdout.buffer.write(blob)
        return 0
    faults = check(image, read_allowed(argv[3]), *argv[4:])
    for fault in faults:
        print("%s: %s" % (argv[2], fault))
    if not faults:
        print("%s: PE32, GUI 4.0, %d imports all from the safe DLLs and on the Windows 95 list, manifest sound" %
              (argv[2], len(image.imports())))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
