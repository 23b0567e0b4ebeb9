// Whether a process still runs, by its number: what tells the folder in the
// temporary directory of an ended setup or uninstaller from a running one's.
#pragma once
#include <windows.h>

#include <cstdint>

// A process that cannot be asked (access refused) counts as running.
inline bool processRuns(uint32_t pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}
