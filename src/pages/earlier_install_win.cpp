// Reads "Progdir" of the product's uninstall entry and proposes it again, so
// that installing again updates the installation Add/Remove Programs knows.
#include "pages/earlier_install_win.h"

#include "install/registration.h"
#include "pages/drive_table.h"
#include "pages/drive_table_win.h"
#include "pages/earlier_install.h"
#include "state/path_join.h"
#include "state/setup_state.h"

void proposeEarlierInstallation() {
    static char keyPath[sizeof REGISTRY_BASE_PATH + sizeof UNINSTALL_SUBKEY + 1];
    if (joinByLastChar(keyPath, REGISTRY_BASE_PATH, UNINSTALL_SUBKEY)) proposeInstallationOf(HKEY_LOCAL_MACHINE, keyPath);
}

void proposeInstallationOf(HKEY root, const char *keyPath) {
    static char earlier[PATH_SIZE];
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
    DWORD type = 0;
    DWORD size = sizeof earlier - 1;
    const LONG read = RegQueryValueExA(key, "Progdir", nullptr, &type, reinterpret_cast<BYTE *>(earlier), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_SZ) return;
    earlier[size < sizeof earlier ? size : sizeof earlier - 1] = 0;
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
