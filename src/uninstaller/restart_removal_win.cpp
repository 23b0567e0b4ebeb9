// The restart's removals: MoveFileExA, or WININIT.INI's [rename] section.
#include "uninstaller/restart_removal_win.h"

#include <cstring>

#include "state/constants.h"
#include "state/path_join.h"
#include "state/system_dlls_win.h"
#include "state/text.h"
#include "uninstaller/uninstaller_win.h"
#include "uninstaller/wininit_lines.h"

// Lines for WININIT.INI's [rename] section on the 95 family, written once.
static char restartLines[8192];

// The 95 family's pending deletions: "NUL=" and the short path, in order.
static void queueForWininit(const char *path) {
    static char shortPath[PATH_SIZE];
    // The call returns 0 on failure, or the size it needs when the buffer is too small; either way
    // the path is queued as given.
    const DWORD length = GetShortPathNameA(path, shortPath, sizeof shortPath);
    const char *name = length && length < sizeof shortPath ? shortPath : path;
    char line[PATH_SIZE + 8];
    // The line is put together on its own first, so a path that does not fit whole adds nothing to
    // the queue.
    if (copyText(line, "NUL=") && appendText(line, name) && appendText(line, "\r\n")) appendText(restartLines, line);
}

bool writeWininit() {
    // With nothing queued the INI file is not even opened, so callers may call this on every way
    // out.
    if (!restartLines[0]) return true;
    // The 16 spare bytes cover the most that is added around the queue: a line end (2), "[rename]"
    // with its own (10) and the closing NUL.
    static char path[PATH_SIZE], content[65536], updated[65536 + sizeof restartLines + 16];
    const UINT length = GetWindowsDirectoryA(path, sizeof path);
    if (!length || length >= sizeof path || !joinByLastChar(path, path, "WININIT.INI")) return false;
    DWORD got = 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing file leaves got at 0 and the content empty, so the section is made in a new file.
    if (file != INVALID_HANDLE_VALUE) {
        const bool read = ReadFile(file, content, sizeof content - 1, &got, nullptr) != 0;
        CloseHandle(file);
        // A full buffer may mean a longer file; writing it back would cut off the rest, so at most
        // 65534 bytes are accepted.
        if (!read || got >= sizeof content - 1) return false;
    }
    content[got] = 0;
    // The header's line, within the bytes read (a NUL among them ends the text).
    const ptrdiff_t body = renameSectionBody(content, lstrlenA(content));
    // A negative offset means there is no section yet.
    const char *insertAt = body >= 0 ? content + body : nullptr;
    updated[0] = 0;
    if (insertAt) {
        const size_t head = static_cast<size_t>(insertAt - content);
        memcpy(updated, content, head);
        updated[head] = 0;
        // A header that ends the file without a line end would otherwise run into the first queued
        // line.
        if (head && updated[head - 1] != '\n') appendText(updated, "\r\n");
        appendText(updated, restartLines);
        appendText(updated, insertAt);
    } else {
        appendText(updated, content);
        if (got && content[got - 1] != '\n') appendText(updated, "\r\n");
        appendText(updated, "[rename]\r\n");
        appendText(updated, restartLines);
    }
    file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(lstrlenA(updated));
    const bool whole = WriteFile(file, updated, size, &written, nullptr) && written == size;
    CloseHandle(file);
    // Emptied only after a complete write: a failed one keeps its lines for a later call, and a
    // successful one is not repeated.
    if (whole) restartLines[0] = 0;
    return whole;
}

// MoveFileExA goes through the loader's table: the 95 family has none.
bool removeAtRestart(const char *path) {
    // True here means only queued; whether the line reaches the disk is writeWininit's answer.
    if (run.ninetyFive) {
        queueForWininit(path);
        return true;
    }
    // A null destination asks for deletion. The requests are carried out in the order made and a
    // folder goes only when empty, so a file must be passed before its folder.
    return systemDll::MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}
