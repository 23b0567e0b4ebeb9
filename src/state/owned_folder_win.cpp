// The system's folders of this machine, asked from every source that names
// them, and the spellings of a folder: the rule's platform half.
#include "state/owned_folder_win.h"

#include <shlobj.h>

#include <cstring>

#include "state/lead_bytes.h"
#include "state/path_join.h"
#include "state/registry_text_win.h"
#include "state/system_dlls_win.h"
#include "state/text.h"

bool canonicalPath(const char *path, char *dest, DWORD size) {
    char *name = nullptr;
    const DWORD length = GetFullPathNameA(path, size, dest, &name);
    if (length == 0 || length >= size) {
        dest[0] = 0;
        return false;
    }
    if (length > 3 && endsWithSeparator(dest)) dest[length - 1] = 0;
    return true;
}

bool shortPath(const char *path, char *dest, DWORD size) {
    static char text[PATH_SIZE];
    dest[0] = 0;
    const DWORD length = GetShortPathNameA(path, text, sizeof text);
    return length && length < sizeof text && canonicalPath(text, dest, size);
}

namespace {

void add(SystemFolderList &list, SystemFolderKind kind, const char *path) {
    static char full[SYSTEM_FOLDER_SIZE], shortened[SYSTEM_FOLDER_SIZE];
    if (!path || !path[0] || !canonicalPath(path, full, sizeof full)) return;
    if (!shortPath(full, shortened, sizeof shortened)) shortened[0] = 0;
    addSystemFolder(list, kind, full, shortened);
}

// A folder the shell knows by number. SHGetSpecialFolderPathA may be missing
// (before the 4.71 shell) or not know the number (CSIDL_PROGRAM_FILES before
// the 5.0 shell): the other sources stand in.
void addShellFolder(SystemFolderList &list, SystemFolderKind kind, int csidl) {
    char path[MAX_PATH];
    path[0] = 0;
    if (systemDll::SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE)) add(list, kind, path);
}

void addEnvironmentFolder(SystemFolderList &list, SystemFolderKind kind, const char *name) {
    char path[SYSTEM_FOLDER_SIZE];
    const DWORD length = GetEnvironmentVariableA(name, path, sizeof path);
    if (length && length < sizeof path) add(list, kind, path);
}

void addRegistryFolder(SystemFolderList &list, SystemFolderKind kind, HKEY root, const char *keyPath,
                       REGSAM view, const char *name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return;
    char path[SYSTEM_FOLDER_SIZE];
    if (readRegistryText(key, name, path)) add(list, kind, path);
    RegCloseKey(key);
}

constexpr char CURRENT_VERSION[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char SHELL_FOLDERS[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A 32-bit program on 64-bit Windows sees the 32-bit Program Files in the
// registry and in "ProgramFiles"; the system sets PROCESSOR_ARCHITEW6432
// only there, so the 64-bit view is asked only there (older systems do not
// know the flag).
bool runsOn64BitWindows() {
    char architecture[32];
    const DWORD length = GetEnvironmentVariableA("PROCESSOR_ARCHITEW6432", architecture, sizeof architecture);
    return length && length < sizeof architecture;
}

// The shell's numbers and the environment's names of the system's folders,
// in the order they are asked: two bytes a row, read by one loop (a row
// takes less room in the program than a call). A row that names no number
// takes the next name of FOLDER_VARIABLES.
struct FolderSource {
    uint8_t kind;   // a SystemFolderKind
    uint8_t csidl;  // a folder the shell knows by number, or FROM_VARIABLE
};
constexpr uint8_t FROM_VARIABLE = 0xFF;
static_assert(SYSTEM_FOLDER_KINDS <= 0xFF && CSIDL_PROGRAM_FILES_COMMONX86 < FROM_VARIABLE, "rows of two bytes");

constexpr FolderSource SYSTEM_AND_PROGRAM_SOURCES[] = {
    {SYSTEM_WINDOWS, CSIDL_WINDOWS},
    {SYSTEM_SYSTEM, CSIDL_SYSTEM},
    {SYSTEM_SYSTEM, CSIDL_SYSTEMX86},
    {SYSTEM_WINDOWS, FROM_VARIABLE},
    {SYSTEM_PROGRAM_FILES, CSIDL_PROGRAM_FILES},
    {SYSTEM_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86},
    {SYSTEM_COMMON_FILES, CSIDL_PROGRAM_FILES_COMMON},
    {SYSTEM_COMMON_FILES, CSIDL_PROGRAM_FILES_COMMONX86},
};

constexpr FolderSource PROFILE_AND_STARTUP_SOURCES[] = {
    {SYSTEM_PROGRAM_FILES, FROM_VARIABLE},
    {SYSTEM_PROGRAM_FILES, FROM_VARIABLE},
    {SYSTEM_COMMON_FILES, FROM_VARIABLE},
    {SYSTEM_COMMON_FILES, FROM_VARIABLE},

    {SYSTEM_PROFILE, CSIDL_PROFILE},
    {SYSTEM_PROFILE, FROM_VARIABLE},
    {SYSTEM_ALL_USERS, CSIDL_COMMON_APPDATA},
    {SYSTEM_ALL_USERS, FROM_VARIABLE},
    {SYSTEM_ALL_USERS, FROM_VARIABLE},
    {SYSTEM_ALL_USERS, FROM_VARIABLE},

    // StartUp, the user's and all users'.
    {SYSTEM_STARTUP, CSIDL_STARTUP},
    {SYSTEM_STARTUP, CSIDL_COMMON_STARTUP},
    {SYSTEM_STARTUP, CSIDL_ALTSTARTUP},
    {SYSTEM_STARTUP, CSIDL_COMMON_ALTSTARTUP},
};

// The variables of the FROM_VARIABLE rows, in the order of the rows of both tables.
constexpr char FOLDER_VARIABLES[] = "SystemRoot\0"
                                    "ProgramFiles\0ProgramW6432\0CommonProgramFiles\0CommonProgramW6432\0"
                                    "USERPROFILE\0ALLUSERSPROFILE\0ProgramData\0PUBLIC";

template <size_t COUNT> constexpr int variableRows(const FolderSource (&sources)[COUNT]) {
    int rows = 0;
    for (const FolderSource &source : sources) rows += source.csidl == FROM_VARIABLE;
    return rows;
}
constexpr int variableNames() {
    int names = 1;
    for (char c : FOLDER_VARIABLES) names += c == 0;
    return names - 1;  // the closing zero ends the last name
}
static_assert(variableRows(SYSTEM_AND_PROGRAM_SOURCES) + variableRows(PROFILE_AND_STARTUP_SOURCES) == variableNames(),
              "one name for every row without a number");

// Asks the sources of the rows; variable walks FOLDER_VARIABLES along.
void addFolders(SystemFolderList &list, const FolderSource *sources, size_t count, const char *&variable) {
    for (const FolderSource *source = sources; source < sources + count; ++source) {
        const SystemFolderKind kind = static_cast<SystemFolderKind>(source->kind);
        if (source->csidl != FROM_VARIABLE) {
            addShellFolder(list, kind, source->csidl);
            continue;
        }
        addEnvironmentFolder(list, kind, variable);
        while (*variable++) continue;
    }
}

}  // namespace

void gatherSystemFolders(SystemFolderList &list) {
    list.count = 0;
    char path[SYSTEM_FOLDER_SIZE];
    UINT length = GetWindowsDirectoryA(path, sizeof path);
    if (length && length < sizeof path) add(list, SYSTEM_WINDOWS, path);
    length = GetSystemDirectoryA(path, sizeof path);
    if (length && length < sizeof path) add(list, SYSTEM_SYSTEM, path);
    const char *variable = FOLDER_VARIABLES;
    addFolders(list, SYSTEM_AND_PROGRAM_SOURCES, sizeof SYSTEM_AND_PROGRAM_SOURCES / sizeof *SYSTEM_AND_PROGRAM_SOURCES, variable);
    static const REGSAM views[] = {0, KEY_WOW64_64KEY};
    const int viewCount = runsOn64BitWindows() ? 2 : 1;
    for (int view = 0; view < viewCount; ++view) {
        addRegistryFolder(list, SYSTEM_PROGRAM_FILES, HKEY_LOCAL_MACHINE, CURRENT_VERSION, views[view], "ProgramFilesDir");
        addRegistryFolder(list, SYSTEM_COMMON_FILES, HKEY_LOCAL_MACHINE, CURRENT_VERSION, views[view], "CommonFilesDir");
    }
    addFolders(list, PROFILE_AND_STARTUP_SOURCES, sizeof PROFILE_AND_STARTUP_SOURCES / sizeof *PROFILE_AND_STARTUP_SOURCES,
               variable);
    // StartUp as the registry names it, and the 95 family's without profiles
    // below the Windows directory (where the shortcut page's own fallback puts
    // the Start Menu).
    addRegistryFolder(list, SYSTEM_STARTUP, HKEY_CURRENT_USER, SHELL_FOLDERS, 0, "Startup");
    addRegistryFolder(list, SYSTEM_STARTUP, HKEY_LOCAL_MACHINE, SHELL_FOLDERS, 0, "Common Startup");
    length = GetWindowsDirectoryA(path, sizeof path);
    if (length && length < sizeof path && joinDirect(path, sizeof path, path, "\\Start Menu\\Programs\\StartUp"))
        add(list, SYSTEM_STARTUP, path);
}

const SystemFolderList &systemFolders() {
    static SystemFolderList list;
    static bool gathered;
    if (!gathered) gatherSystemFolders(list);
    gathered = true;
    return list;
}

bool spellFolder(const char *dir, FolderSpellings &spellings) {
    spellings.shortForm[0] = 0;
    if (!dir || !canonicalPath(dir, spellings.canonical, sizeof spellings.canonical)) return false;
    if (!shortPath(spellings.canonical, spellings.shortForm, sizeof spellings.shortForm) ||
        std::strcmp(spellings.shortForm, spellings.canonical) == 0)
        spellings.shortForm[0] = 0;
    return true;
}

OwnedJudgement judgeFolderHere(const char *dir) {
    static FolderSpellings spellings;
    if (!spellFolder(dir, spellings)) return {OWNED_NOT_ON_DRIVE, -1};
    const char *const forms[] = {spellings.canonical, spellings.shortForm};
    return judgeOwnedFolder(forms, 2, systemFolders());
}
