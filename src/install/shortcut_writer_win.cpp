// The shortcut writer: creates the shell link object, gives it the target and
// the description, and saves it under the link path.
#include "install/shortcut_writer_win.h"

#include <objidl.h>
#include <shlobj.h>

#include "install/copy_step_win.h"
#include "install/manifest.h"
#include "install/run_journal_win.h"
#include "install/shortcut_table.h"
#include "state/constants.h"
#include "state/link_check_win.h"
#include "state/path_join.h"
#include "state/system_dlls_win.h"

HRESULT failedCallStatus(DWORD lastError) {
    // HRESULT_FROM_WIN32(0) is S_OK: a call that failed without saying why
    // must not count as done.
    return lastError == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(lastError);
}

HRESULT writeShortcut(const char *targetPath, const char *linkPath, const char *description) {
    // A thread already initialised in another apartment mode refuses this
    // call; that initialisation is not ours to release.
    HRESULT initialised = systemDll::CoInitialize(nullptr);
    IShellLinkA *link = nullptr;
    HRESULT status = systemDll::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                      reinterpret_cast<void **>(&link));
    if (SUCCEEDED(status)) {
        link->SetPath(targetPath);
        link->SetDescription(description);
        IPersistFile *file = nullptr;
        status = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file));
        if (SUCCEEDED(status)) {
            WCHAR widePath[MAX_PATH];
            // A link path that does not fit the buffer is not saved under a
            // cut or unterminated name.
            if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, MAX_PATH) == 0) {
                status = failedCallStatus(GetLastError());
            } else {
                status = file->Save(widePath, TRUE);
            }
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(initialised)) systemDll::CoUninitialize();
    return status;
}

// How many spare names a link tries before it gives up: each is new to the
// folder, so only names someone else put there first are passed over.
static constexpr int SHORTCUT_SPARE_ATTEMPTS = 16;

// The spare file is made new (nothing stands at its name, not even a dangling
// link) and then saved over: the save itself would write through a link. It
// is journaled before it is made, so that a run ended before the rename
// leaves nothing the next run does not find; a name that was not made here
// is somebody else's and leaves the journal again.
static bool makeSpareFile(char (&spare)[COPY_PATH_SIZE], const char *folder, int row) {
    for (int attempt = 0; attempt < SHORTCUT_SPARE_ATTEMPTS; ++attempt) {
        if (!manifestSparePath(spare, sizeof spare, folder, row, spareNonceSource(), SPARE_TEMPORARY) ||
            !appendJournalPath(JOURNAL_TEMPORARY, spare))
            return false;
        const HANDLE file = CreateFileA(spare, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        const DWORD error = GetLastError();
        dropLastJournalEntry();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) return false;
    }
    return false;
}

ShortcutPlacement placeShortcut(int link, const char *folder, const char *targetPath) {
    if (link < 0 || link >= SHORTCUT_COUNT) return SHORTCUT_FAILED;
    const ShortcutRow &shortcut = shortcutRows[link];
    const int row = shortcutTargetRows[link];
    char linkPath[COPY_PATH_SIZE], spare[COPY_PATH_SIZE];
    // The spare name is the folder's own only for a row of the installation directory.
    if (manifestRowFolder(row) >= 0 || !joinDirect(linkPath, folder, shortcut.linkName)) return SHORTCUT_FAILED;
    if (isLinkEntry(linkPath)) return SHORTCUT_REFUSED;
    if (!makeSpareFile(spare, folder, row)) return SHORTCUT_FAILED;
    const bool placed = !isLinkEntry(spare) && SUCCEEDED(writeShortcut(targetPath, spare, shortcut.description)) &&
                        giveSpareItsName(spare, linkPath);
    if (placed) return SHORTCUT_PLACED;
    if (!isLinkEntry(spare)) DeleteFileA(spare);
    return isLinkEntry(linkPath) ? SHORTCUT_REFUSED : SHORTCUT_FAILED;
}
