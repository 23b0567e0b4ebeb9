// A file measured and deleted through one handle, and the 95 family's
// fallback under an unforeseeable name.
#include "install/file_removal_win.h"

#include "install/crc32.h"
#include "state/file_gone_win.h"
#include "state/text.h"

namespace {

// The bytes of an open file from its start.
bool measureHandle(HANDLE file, uint32_t *size, uint32_t *crc) {
    static unsigned char buffer[64 * 1024];
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    uint32_t sum = CRC32_START, total = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return false;
        if (got == 0) break;
        sum = crc32Update(sum, buffer, got);
        total += got;
    }
    *size = total;
    *crc = sum;
    return true;
}

bool holds(HANDLE file, uint32_t size, uint32_t crc32) {
    uint32_t measuredSize = 0, measuredCrc = 0;
    return measureHandle(file, &measuredSize, &measuredCrc) && measuredSize == size && measuredCrc == crc32;
}

// The delete disposition of an open file, set through its handle. Both
// functions are looked up in modules every NT process has loaded already
// (GetModuleHandleA loads nothing, so no copy of a DLL can be planted for it).
struct DispositionInfo {
    BOOLEAN deleteFile;
};
struct IoStatus {
    LONG_PTR status;
    ULONG_PTR information;
};
typedef BOOL(WINAPI *SetByHandleFunction)(HANDLE, int, void *, DWORD);
typedef LONG(WINAPI *NtSetInformationFunction)(HANDLE, IoStatus *, void *, ULONG, int);
constexpr int FILE_DISPOSITION_INFO_CLASS = 4;     // FileDispositionInfo
constexpr int FILE_DISPOSITION_INFORMATION = 13;   // FileDispositionInformation

template <typename Function> Function lookUp(const char *module, const char *name) {
    HMODULE loaded = GetModuleHandleA(module);
    return loaded ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(loaded, name))) : nullptr;
}

bool markForDeletion(HANDLE file) {
    DispositionInfo info = {TRUE};
    const SetByHandleFunction setByHandle =
        lookUp<SetByHandleFunction>("kernel32.dll", "SetFileInformationByHandle");
    if (setByHandle) return setByHandle(file, FILE_DISPOSITION_INFO_CLASS, &info, sizeof info) != FALSE;
    const NtSetInformationFunction ntSet = lookUp<NtSetInformationFunction>("ntdll.dll", "NtSetInformationFile");
    IoStatus status = {};
    return ntSet && ntSet(file, &status, &info, sizeof info, FILE_DISPOSITION_INFORMATION) >= 0;
}

// A read-only file refuses deletion: the attribute goes first, and comes
// back when the file stays.
DWORD takeReadOnly(const char *path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        const DWORD rest = attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
        SetFileAttributesA(path, rest ? rest : FILE_ATTRIBUTE_NORMAL);
    }
    return attributes;
}

void giveReadOnlyBack(const char *path, DWORD attributes) {
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(path, attributes);
}

FileRemoval removeOnNt(const char *path, uint32_t size, uint32_t crc32) {
    const DWORD attributes = takeReadOnly(path);
    // FILE_FLAG_OPEN_REPARSE_POINT: a link is opened as itself, never its target.
    HANDLE file = CreateFileA(path, GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const bool gone = isGoneError(GetLastError());
        giveReadOnlyBack(path, attributes);
        return gone ? FILE_REMOVED : FILE_NOT_REMOVED;
    }
    if (!holds(file, size, crc32)) {
        CloseHandle(file);
        giveReadOnlyBack(path, attributes);
        return FILE_CHANGED;
    }
    const bool marked = markForDeletion(file);
    CloseHandle(file);
    if (marked && GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return FILE_REMOVED;
    giveReadOnlyBack(path, attributes);
    return FILE_NOT_REMOVED;
}

// A name beside path that nobody can foresee: "~qrm" and eight hexadecimal
// digits of the clock and the process.
bool unforeseenName(char (&dest)[MAX_PATH + 16], const char *path, unsigned attempt) {
    const char *cut = nullptr;
    for (const char *at = path; *at; at = CharNextA(at))
        if (*at == '\\') cut = at;
    if (!cut) return false;
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    const DWORD mixed = DWORD(counter.LowPart) ^ (GetTickCount() << 7) ^ (GetCurrentProcessId() << 16) ^ (attempt * 0x9E3779B9u);
    return formatText(dest, "%.*s\\~qrm%08lx.tmp", int(cut - path), path, static_cast<unsigned long>(mixed));
}

FileRemoval removeOnNinetyFive(const char *path, uint32_t size, uint32_t crc32) {
    const DWORD attributes = takeReadOnly(path);
    char aside[MAX_PATH + 16];
    bool moved = false;
    for (unsigned attempt = 0; attempt < 16 && !moved; ++attempt) {
        if (!unforeseenName(aside, path, attempt)) break;
        moved = MoveFileA(path, aside) != FALSE;
        if (!moved && GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!moved) {
        const bool gone = GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES && isGoneError(GetLastError());
        giveReadOnlyBack(path, attributes);
        return gone ? FILE_REMOVED : FILE_NOT_REMOVED;
    }
    HANDLE file = CreateFileA(aside, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool opened = file != INVALID_HANDLE_VALUE;
    const bool same = opened && holds(file, size, crc32);
    if (opened) CloseHandle(file);
    if (same && DeleteFileA(aside)) return FILE_REMOVED;
    // It stays under its own name.
    MoveFileA(aside, path);
    giveReadOnlyBack(path, attributes);
    return !opened || same ? FILE_NOT_REMOVED : FILE_CHANGED;
}

}  // namespace

FileRemoval removeMeasuredFile(const char *path, uint32_t size, uint32_t crc32, bool ninetyFive) {
    return ninetyFive ? removeOnNinetyFive(path, size, crc32) : removeOnNt(path, size, crc32);
}
