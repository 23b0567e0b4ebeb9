// What the last page records about the installation: the registry values,
// the Start Menu folder rules and the three shortcuts. Portable; no platform headers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/constants.h"

// Both platform families keep the uninstall list and the application paths
// under this key of HKEY_LOCAL_MACHINE ("Windows NT\CurrentVersion" has neither).
inline constexpr char REGISTRY_BASE_PATH[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// Relative to the base key. No leading "\": the NT registry refuses such a name.
inline constexpr char UNINSTALL_SUBKEY[] = "Uninstall\\Quelt";
inline constexpr char APP_PATHS_KEY[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
inline constexpr char APP_PATH_SUBKEY[] = "Quelt";

inline constexpr char UNINSTALLER_NAME[] = "\\removeapp.exe";
inline constexpr char MAIN_PROGRAM_NAME[] = "\\QUELT.EXE";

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

// GetVersion with the top bit set and a major version of 4 or more.
bool isWindows95Family(uint32_t windowsVersion);

// The Start Menu's programs folder. The NT family takes the all-users folder
// the shell reports, then the user's; the 95 family, whose shell knows no
// all-users folder, takes the user's (the profile's Start Menu where profiles
// are on). Without a folder from the shell, the Windows directory followed by
// "\Start Menu\Programs" (no test of its last character). A folder the shell
// did not report is null or empty; commonPrograms is not looked at on the 95
// family. False, dest emptied, when the result does not fit.
bool chooseProgramsFolder(char *dest, size_t size, uint32_t windowsVersion, const char *commonPrograms,
                          const char *userPrograms, const char *windowsDir);

// The length of the Start Menu folder, the parent of the programs folder:
// the Start Menu browser climbs no higher. The whole length for a path
// without "\", which cannot be climbed at all.
int32_t startMenuFolderLength(const char *programsDir);

// The three shortcuts, written in this order into the shortcut folder.
struct ShortcutRow {
    const char *linkName;  // appended to the shortcut folder
    const char *target;    // appended to installDir
    const char *description;
};
inline constexpr ShortcutRow shortcutRows[] = {
    {"\\Quelt.lnk", "\\quelt.exe", "Quelt"},
    {"\\Uninstall.lnk", "\\removeapp.exe", "Uninstall"},
    {"\\Readme.lnk", "\\Notes.wri", "Readme"},
};
constexpr int SHORTCUT_COUNT = sizeof shortcutRows / sizeof shortcutRows[0];

// What "Finnish" managed to make; a bit per registry entry and per shortcut.
constexpr unsigned REGISTERED_UNINSTALL = 1;
constexpr unsigned REGISTERED_APP_PATH = 2;
constexpr unsigned REGISTERED_ALL = REGISTERED_UNINSTALL | REGISTERED_APP_PATH;

struct FinishOutcome {
    unsigned registered;  // REGISTERED_* bits
    bool folderMade;      // the shortcut folder exists
    bool shortcutWritten[SHORTCUT_COUNT];
};

// The one warning that names what "Finnish" could not make. False when
// everything was made (dest is then emptied); the text is cut cleanly if it
// outgrows dest.
bool buildFinishWarning(char *dest, size_t size, const FinishOutcome &outcome, const char *shortcutDir);
