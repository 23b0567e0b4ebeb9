// Reads "Progdir" of the product's uninstall entry and proposes it again, so
// that installing again updates the installation Add/Remove Programs knows.
#include "pages/earlier_install_win.h"

#include "install/registration.h"
#include "pages/drive_table.h"
#include "pages/drive_table_win.h"
#include "pages/earlier_install.h"
#include "state/registry_text_win.h"
#include "state/setup_state.h"

void proposeEarlierInstallation() {
    proposeInstallationOf(HKEY_LOCAL_MACHINE, UNINSTALL_KEY_PATH);
}

void proposeInstallationOf(HKEY root, const char *keyPath) {
    static char earlier[PATH_SIZE];
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
    const bool read = readRegistryText(key, "Progdir", earlier);
    RegCloseKey(key);
    if (!read) return;
    const DWORD attributes = GetFileAttributesA(earlier);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    if (!splitInstallDir(earlier, setup.browsePath, sizeof setup.browsePath, setup.folderName,
                         sizeof setup.folderName))
        return;
    const int drive = findDriveByLetter(setup.driveRoots, setup.driveCount, earlier[0]);
    if (earlier[1] == ':' && drive >= 0 && drive != setup.selectedDrive) {
        setup.selectedDrive = drive;
        updateFreeSpace(drive);
    }
}
