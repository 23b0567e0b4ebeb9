// The shortcut writer: creates the shell link object, gives it the target and
// the description, and saves it under the link path.
#include "install/shortcut_writer_win.h"

#include <objidl.h>
#include <shlobj.h>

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
