// The loader's probe: a program that starts as the three programs start (their
// entry point, their loader) and answers, in its exit code, whether every DLL
// of the loader's table came from the system directory. The loader's tests run
// it beside planted copies of those DLLs (tests/win/system_dlls_test.cpp).
#include <windows.h>

#include "state/system_dlls_win.h"

// 0 when every DLL of the table is loaded from the system directory; else
// 1 + the first DLL that is not (or could not be loaded).
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char system[MAX_PATH], path[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 100;
    for (int dll = 0; dll < SYSTEM_DLL_COUNT; ++dll) {
        const HMODULE module = systemDllModule(static_cast<SystemDll>(dll));
        const DWORD got = module ? GetModuleFileNameA(module, path, MAX_PATH) : 0;
        if (got == 0 || got >= MAX_PATH) return 1 + dll;
        // The folder is the system directory when the path is it and one name more.
        const bool inSystem = got > length && path[length] == '\\' &&
                              CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, path, length, system, length) ==
                                  CSTR_EQUAL;
        bool oneName = inSystem;
        for (DWORD at = length + 1; oneName && at < got; ++at) oneName = path[at] != '\\';
        if (!oneName) return 1 + dll;
    }
    return 0;
}
