// Reads "Progdir" of the product's uninstall entry and proposes it again, so
// that installing again updates the installation Add/Remove Programs knows.
#include "pages/earlier_install_win.h"

#include "install/registration.h"
#include "pages/drive_table.h"
#include "pages/drive_table_win.h"
#include "pages/earlier_install.h"
#include "pages/typed_directory.h"
#include "state/file_kind_win.h"
#include "state/lead_bytes.h"
#include "state/owned_folder_win.h"
#include "state/path_join.h"
#include "state/registry_text_win.h"
#include "state/setup_log.h"
#include "state/setup_state.h"
#include "state/text.h"

void proposeEarlierInstallation() {
    proposeInstallationOf(HKEY_LOCAL_MACHINE, UNINSTALL_KEY_PATH);
}

void proposeInstallationOf(HKEY root, const char *keyPath) {
    static char earlier[PATH_SIZE];
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
    const bool read = readRegistryText(key, "Progdir", earlier);
    if (!readRegistryText(key, "DisplayVersion", setup.earlierVersion)) setup.earlierVersion[0] = 0;
    RegCloseKey(key);
    // A directory the uninstaller would refuse is no installation to update,
    // whatever the entry says: the page proposes its default instead.
    if (!read || !isFolder(earlier) || judgeFolderHere(earlier).verdict != OWNED_OK) return;
    if (!splitInstallDir(earlier, setup.browsePath, sizeof setup.browsePath, setup.folderName,
                         sizeof setup.folderName))
        return;
    copyText(setup.earlierDir, earlier);
    logEvent("Earlier installation: %s, version %s", earlier, setup.earlierVersion[0] ? setup.earlierVersion : "unknown");
    // The proposal is judged on its own drive: its free space, not the first drive's.
    selectDriveOf(earlier);
}

bool selectDriveOf(const char *dir) {
    char root[PATH_SIZE];
    if (!directoryRoot(dir, root, sizeof root)) return false;
    if (root[1] == ':') {
        const int drive = findDriveByLetter(setup.driveRoots, setup.driveCount, root[0]);
        if (drive < 0) return false;
        setup.selectedDrive = drive;
        updateFreeSpace(drive);
        return true;
    }
    measureFreeSpace(root);
    return true;
}

// Two spellings of one directory: the file system ignores case, and one
// closing "\" changes nothing.
static bool sameDirectory(const char *a, const char *b) {
    static char left[PATH_SIZE], right[PATH_SIZE];
    if (!copyText(left, a) || !copyText(right, b)) return false;
    dropClosingSeparator(left);
    dropClosingSeparator(right);
    return lstrcmpiA(left, right) == 0;
}

bool earlierInstallationElsewhere(const char *dir) {
    return setup.earlierDir[0] && !sameDirectory(setup.earlierDir, dir) && isFolder(setup.earlierDir);
}
