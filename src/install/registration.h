// What the last page records in the registry about the installation: the
// keys, the value table and the value texts. Portable; no platform headers.
#pragma once
#include <cstddef>

#include "install/manifest.h"
#include "state/constants.h"

// Both platform families keep the uninstall list and the application paths
// under this key of HKEY_LOCAL_MACHINE ("Windows NT\CurrentVersion" has neither).
#define QUELT_REGISTRY_BASE "SOFTWARE\\Microsoft\\Windows\\CurrentVersion"
#define QUELT_UNINSTALL_SUBKEY "Uninstall\\" DESCRIBED_NAME
#define QUELT_APP_PATHS_KEY QUELT_REGISTRY_BASE "\\App Paths"
inline constexpr char REGISTRY_BASE_PATH[] = QUELT_REGISTRY_BASE;
// Relative to the base key. No leading "\": the NT registry refuses such a name.
inline constexpr char UNINSTALL_SUBKEY[] = QUELT_UNINSTALL_SUBKEY;
inline constexpr char APP_PATHS_KEY[] = QUELT_APP_PATHS_KEY;
inline constexpr char APP_PATH_SUBKEY[] = DESCRIBED_NAME;
// The two entries' full paths under HKEY_LOCAL_MACHINE, for who opens them in one call.
inline constexpr char UNINSTALL_KEY_PATH[] = QUELT_REGISTRY_BASE "\\" QUELT_UNINSTALL_SUBKEY;
inline constexpr char APP_PATH_KEY_PATH[] = QUELT_APP_PATHS_KEY "\\" DESCRIBED_NAME;

inline constexpr char UNINSTALLER_NAME[] = "\\removeapp.exe";
inline constexpr char MAIN_PROGRAM_NAME[] = "\\QUELT.EXE";  // the main program, named in capitals
static_assert(namesRow(UNINSTALLER_NAME, UNINSTALLER_ROW), "the uninstall command names the uninstaller's row");
static_assert(namesRow(MAIN_PROGRAM_NAME, MAIN_PROGRAM_ROW), "the application path names the main program's row");

enum RegistryKey { UNINSTALL_ENTRY, APP_PATH_ENTRY };
enum RegistryData { DATA_PRODUCT_NAME, DATA_UNINSTALL_COMMAND, DATA_SHORTCUT_DIR, DATA_INSTALL_DIR, DATA_MAIN_PROGRAM };

struct RegistryValue {
    RegistryKey key;
    const char *name;  // "" is the key's default value
    RegistryData data;
};

// In the order in which they are written.
inline constexpr RegistryValue registryValues[] = {
    {UNINSTALL_ENTRY, "DisplayName", DATA_PRODUCT_NAME},
    {UNINSTALL_ENTRY, "UninstallString", DATA_UNINSTALL_COMMAND},
    {UNINSTALL_ENTRY, "Scdir", DATA_SHORTCUT_DIR},
    {UNINSTALL_ENTRY, "Progdir", DATA_INSTALL_DIR},
    {APP_PATH_ENTRY, "", DATA_MAIN_PROGRAM},
    {APP_PATH_ENTRY, "Path", DATA_INSTALL_DIR},
};
constexpr int REGISTRY_VALUE_COUNT = sizeof registryValues / sizeof registryValues[0];

// A value text holds any path the 2000-byte fields allow, with the longest
// name appended and the two quotes of the uninstall command.
constexpr size_t REGISTRY_TEXT_SIZE = PATH_SIZE + 32;
static_assert(PATH_SIZE - 1 + sizeof UNINSTALLER_NAME - 1 + 2 < REGISTRY_TEXT_SIZE, "uninstall command fits");
static_assert(PATH_SIZE - 1 + sizeof MAIN_PROGRAM_NAME - 1 < REGISTRY_TEXT_SIZE, "main program path fits");

// The uninstall command: installDir + "\removeapp.exe", in double quotes when
// installDir contains a blank, so that the system cannot run a shorter path
// ("C:\Program.exe") in its place. False, dest emptied, when it does not fit.
bool buildUninstallCommand(char *dest, size_t size, const char *installDir);
// The text of one registry value. False, dest emptied, when it does not fit.
bool buildRegistryText(char *dest, size_t size, RegistryData data, const char *installDir, const char *shortcutDir);

// The entries registerProduct wrote: a bit per entry.
constexpr unsigned REGISTERED_UNINSTALL = 1;
constexpr unsigned REGISTERED_APP_PATH = 2;
constexpr unsigned REGISTERED_ALL = REGISTERED_UNINSTALL | REGISTERED_APP_PATH;
