// The DLL an attacker plants beside a program or in its current directory: loaded,
// it leaves a marker beside itself that names its own file (NAME.dll.loaded).
#include <windows.h>

// It does nothing else and is built without the C runtime, so that it needs
// nothing but KERNEL32 and can stand under any name.
extern "C" BOOL WINAPI plantedEntry(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char marker[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameA(self, marker, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    lstrcpyA(marker + length, ".loaded");
    const HANDLE file = CreateFileA(marker, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return TRUE;
    DWORD written = 0;
    WriteFile(file, marker, length, &written, nullptr);
    CloseHandle(file);
    return TRUE;
}
