// The shell link object, asked for the path a link file starts.
#include "install/shortcut_reader_win.h"

#include <objidl.h>
#include <shlobj.h>

#include "state/system_dlls_win.h"

bool readShortcutTarget(const char *linkPath, char *target, int size) {
    if (!target || size <= 0) return false;
    target[0] = 0;
    WCHAR wide[MAX_PATH];
    if (!linkPath || !MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, MAX_PATH)) return false;
    // A thread already initialised in another apartment mode refuses this
    // call; that initialisation is not ours to release.
    const HRESULT initialised = systemDll::CoInitialize(nullptr);
    IShellLinkA *link = nullptr;
    bool read = SUCCEEDED(systemDll::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                                      IID_IShellLinkA, reinterpret_cast<void **>(&link)));
    IPersistFile *file = nullptr;
    read = read && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)));
    // SLGP_RAWPATH: the path as written, not one the shell would look for
    // elsewhere when the target is gone.
    read = read && SUCCEEDED(file->Load(wide, STGM_READ)) &&
           link->GetPath(target, size, nullptr, SLGP_RAWPATH) == S_OK && target[0];
    if (file) file->Release();
    if (link) link->Release();
    if (SUCCEEDED(initialised)) systemDll::CoUninitialize();
    if (!read) target[0] = 0;
    return read;
}
