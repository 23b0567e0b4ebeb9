# The image check on images and manifests that it must refuse, and on the
# manifests that the three programs carry. Run by ctest in the Windows tree.
import os
import tempfile
import unittest

import pe_image

HERE = os.path.dirname(os.path.abspath(__file__))
ALLOWED = os.path.join(HERE, "win95-imports.txt")

SOUND = b"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3"><security><requestedPrivileges>
    <requestedExecutionLevel level="%(level)s" uiAccess="false"/>
  </requestedPrivileges></security></trustInfo>
  <compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1"><application>%(systems)s</application></compatibility>
  %(dependency)s
</assembly>"""
ALL_SYSTEMS = "".join('<supportedOS Id="%s"/>' % guid for guid in pe_image.SUPPORTED_OS)
COMMON_CONTROLS_6 = ('<dependency><dependentAssembly><assemblyIdentity type="win32" '
                     'name="Microsoft.Windows.Common-Controls" version="6.0.0.0" processorArchitecture="x86" '
                     'publicKeyToken="6595b64144ccf1df" language="*"/></dependentAssembly></dependency>')


def manifest(level="requireAdministrator", systems=ALL_SYSTEMS, dependency=""):
    return SOUND % {b"level": level.encode(), b"systems": systems.encode(), b"dependency": dependency.encode()}


def image(path):
    with open(path, "rb") as f:
        return pe_image.Image(f.read())


class ImageCheck(unittest.TestCase):
    def test_a_probe_for_a_newer_system_is_refused_with_each_fault_named(self):
        faults = pe_image.check(image(os.environ["QUELT_IMAGE_PROBE"]), pe_image.read_allowed(ALLOWED))
        for expected in ("subsystem 3, not the Windows GUI (2)", "subsystem version 6.0, not 4.0",
                         "KERNEL32.dll!GetModuleHandleW: a Unicode function (ANSI functions only)",
                         "KERNEL32.dll!GetDiskFreeSpaceExA: not on the Windows 95 list",
                         "no application manifest (resource type 24, id 1)"):
            self.assertIn(expected, faults)

    def test_a_probe_with_one_fault_is_refused_for_that_fault_alone(self):
        cases = [
            ("QUELT_PROBE_OUTSIDE", "SHELL32.dll!ShellExecuteA: a static import outside KERNEL32.DLL, USER32.DLL, "
                                    "GDI32.DLL, ADVAPI32.DLL"),
            ("QUELT_PROBE_NEWER", "KERNEL32.dll!MoveFileExA: not on the Windows 95 list"),
            ("QUELT_PROBE_NO_MANIFEST", "no application manifest (resource type 24, id 1)"),
        ]
        for variable, fault in cases:
            with self.subTest(variable):
                self.assertEqual(pe_image.check(image(os.environ[variable]), pe_image.read_allowed(ALLOWED)), [fault])

    def test_manifests(self):
        cases = [
            ("sound", manifest(), []),
            ("asInvoker", manifest(level="asInvoker"), ["requestedExecutionLevel is ['asInvoker'], "
                                                        "not requireAdministrator"]),
            ("common controls 6", manifest(dependency=COMMON_CONTROLS_6),
             ["the manifest depends on the common controls 6.0.0.0"]),
            ("no Windows 10", manifest(systems=ALL_SYSTEMS.replace(
                '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>', "")),
             ["supportedOS lacks Windows 10 {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"]),
        ]
        for name, blob, expected in cases:
            with self.subTest(name):
                self.assertEqual(pe_image.check_manifest(blob), expected)
        self.assertEqual(pe_image.check_manifest(manifest(level="asInvoker"), "asInvoker"), [])
        self.assertEqual(pe_image.check_manifest(manifest(), "asInvoker"),
                         ["requestedExecutionLevel is ['requireAdministrator'], not asInvoker"])
        cut = pe_image.check_manifest(manifest()[:-20])
        self.assertEqual(len(cut), 1)
        self.assertTrue(cut[0].startswith("the manifest is not well-formed XML"), cut)

    def test_each_program_carries_the_sound_manifest_of_the_tree(self):
        programs = [
            ("QUELT_SETUP_IMAGE", "res/setup.manifest", "requireAdministrator"),
            ("QUELT_UNINSTALLER_IMAGE", "src/uninstaller/removeapp.manifest", "requireAdministrator"),
            ("QUELT_PRODUCT_IMAGE", "tools/sample/win/quelt.manifest", "asInvoker"),
        ]
        for variable, source, level in programs:
            with self.subTest(source):
                stored = image(os.environ[variable]).resource(pe_image.RT_MANIFEST,
                                                              pe_image.CREATEPROCESS_MANIFEST_RESOURCE_ID)
                with open(os.path.join(HERE, "..", "..", *source.split("/")), "rb") as f:
                    self.assertEqual(stored, f.read())
                self.assertEqual(pe_image.check_manifest(stored, level), [])

    def test_a_group_that_does_not_say_where_its_names_come_from_is_refused(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("[kernel32.dll]\nGetVersion\n")
        self.addCleanup(os.unlink, f.name)
        with self.assertRaisesRegex(pe_image.ImageError, "does not say where"):
            pe_image.read_allowed(f.name)


if __name__ == "__main__":
    unittest.main()
