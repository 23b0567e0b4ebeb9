// Reading the uninstall entry and proving the folders it names.
#include "uninstaller/record_win.h"

#include "install/registration.h"
#include "install/run_journal_win.h"
#include "state/owned_folder_win.h"
#include "state/path_join.h"
#include "state/registry_bytes_win.h"
#include "state/registry_text_win.h"
#include "state/text.h"
#include "uninstaller/uninstall_plan.h"

// Reads the uninstall entry into the shared run state and accepts a folder named there only when
// its spellings pass isProvableInstallDir. readInstallation fills run.installation and run.record,
// and its answer separates a missing entry from a refused install folder. The two last checks
// stand apart from it: one compares the folder of run.selfPath with an install folder, the other
// looks for the journal's key.
bool provable(const char *registered) {
    static FolderSpellings spellings;
    return spellFolder(registered, spellings) &&
           isProvableInstallDir(registered, spellings.canonical, spellings.shortForm, systemFolders());
}

// The record value, decoded whole or not at all.
static bool readRecord(HKEY key, InstallRecord &record) {
    static uint8_t bytes[RECORD_BYTE_LIMIT];
    DWORD size = sizeof bytes;
    const bool known = readRegistryBytes(key, RECORD_VALUE, bytes, &size) == ERROR_SUCCESS &&
                       decodeInstallRecord(bytes, size, record);
    // A zero count drops whatever a failed decode left in the record.
    if (!known) record.count = 0;
    return known;
}

Found readInstallation() {
    Installation &found = run.installation;
    found = Installation{};
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY_PATH, 0, KEY_READ, &key) != ERROR_SUCCESS) return NOT_FOUND;
    const bool haveDir = readRegistryText(key, "Progdir", found.installDir);
    // The shortcut folder is optional: left empty, it skips the proof below.
    readRegistryText(key, "Scdir", found.shortcutDir);
    run.recordKnown = readRecord(key, run.record);
    RegCloseKey(key);
    if (!haveDir) return NOT_FOUND;
    if (!provable(found.installDir)) return REFUSED;
    // A shortcut folder that fails the proof does not stop the uninstall: its path moves to
    // refusedShortcutDir, and the emptied shortcutDir no longer names it.
    if (found.shortcutDir[0] && !provable(found.shortcutDir)) {
        copyText(found.refusedShortcutDir, found.shortcutDir);
        found.shortcutDir[0] = 0;
    }
    return FOUND;
}

bool runsFrom(const char *installDir) {
    static char folder[PATH_SIZE];
    if (!canonicalPath(run.selfPath, folder, sizeof folder)) return false;
    char *cut = lastSeparator(folder);
    if (!cut) return false;
    *cut = 0;
    // Started by a short name (the 95 family may report one), the folder's
    // short forms are compared.
    static char ownShort[PATH_SIZE], installShort[PATH_SIZE];
    // Short forms are asked for only when the long spellings differ, as C:\PROGRA~1\App and
    // C:\Program Files\App do.
    return sameFolder(folder, installDir) || (shortPath(folder, ownShort, sizeof ownShort) &&
                                              shortPath(installDir, installShort, sizeof installShort) &&
                                              sameFolder(ownShort, installShort));
}

bool endedSetupLeftItsJournal() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, journalKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}
