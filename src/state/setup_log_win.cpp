// The log file: opened once at the start, one WriteFile per line on a handle
// that only appends, so that lines from two threads never mix and each is
// with the system (in the file, whatever happens to the process) as soon as
// the call returns.
#include <windows.h>

#include <cstdarg>

#include "state/setup_log.h"
#include "state/text.h"

static HANDLE logFile = INVALID_HANDLE_VALUE;

bool openSetupLog(const char *path) {
    if (!path || !path[0]) return false;
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // A file the run did not make is not a directory or device of the setup's choosing.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return false;
    }
    logFile = file;
    return true;
}

void logEvent(const char *format, ...) {
    if (logFile == INVALID_HANDLE_VALUE) return;
    char event[LOG_LINE_SIZE];
    va_list args;
    va_start(args, format);
    formatTextVa(event, sizeof event, format, args);
    va_end(args);
    SYSTEMTIME now;
    GetLocalTime(&now);
    const LogTime time = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
    char line[LOG_LINE_SIZE];
    const size_t length = formatLogLine(line, sizeof line, time, event);
    DWORD written = 0;
    WriteFile(logFile, line, DWORD(length), &written, nullptr);
}
