// The temporary copy's folder and file names and its command line.
#include "uninstaller/temporary_copy.h"

#include "state/lead_bytes.h"
#include "state/path_join.h"
#include "state/text.h"

namespace {

// The uninstaller appends its few numbers itself, so that it carries no
// formatted printing.
bool appendDecimal(char *dest, size_t size, unsigned long value) {
    char digits[24];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    char text[24];
    for (size_t i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
    text[count] = 0;
    return appendTextTo(dest, size, text);
}

// Reads a decimal number as the uninstaller writes it (no sign, no leading
// zero, at most 32 bits) at text; returns where it ends, nullptr when there is none.
const char *readDecimal(const char *text, uint32_t &value) {
    const char *at = text;
    uint64_t number = 0;
    while (*at >= '0' && *at <= '9') {
        number = number * 10 + uint64_t(*at - '0');
        if (number > 0xFFFFFFFFu) return nullptr;
        ++at;
    }
    const size_t count = size_t(at - text);
    if (count == 0 || (count > 1 && text[0] == '0')) return nullptr;
    value = uint32_t(number);
    return at;
}

// Whether text starts with the ASCII prefix in either letter case.
bool startsWithBlind(const char *text, const char *prefix) {
    for (; *prefix; ++prefix, ++text)
        if (upperCaseLetter(*text) != upperCaseLetter(*prefix)) return false;
    return true;
}

}  // namespace

bool buildFinishCommand(char *dest, size_t size, const char *copyPath, uint32_t handle, bool quiet) {
    if (!dest || size == 0) return false;
    const bool whole = copyTextTo(dest, size, "\"") && appendTextTo(dest, size, copyPath) &&
                       appendTextTo(dest, size, "\" /W:") && appendDecimal(dest, size, handle) &&
                       appendTextTo(dest, size, quiet ? " /S" : "");
    if (!whole) dest[0] = 0;
    return whole;
}

bool buildTempCopyPath(char *dest, size_t size, const char *folder, unsigned long processId) {
    char name[40];
    if (!copyTextTo(name, sizeof name, TEMP_COPY_PREFIX) || !appendDecimal(name, sizeof name, processId) ||
        !appendTextTo(name, sizeof name, ".exe"))
        return false;
    return joinByLastChar(dest, size, folder, name);
}

bool temporaryCopyFolderProcess(const char *name, uint32_t *pid) {
    if (!name || !startsWithBlind(name, TEMP_FOLDER_PREFIX)) return false;
    uint32_t process = 0, attempt = 0;
    const char *at = readDecimal(name + sizeof TEMP_FOLDER_PREFIX - 1, process);
    if (!at || *at != '.') return false;
    at = readDecimal(at + 1, attempt);
    if (!at || *at) return false;
    if (pid) *pid = process;
    return true;
}

bool isTemporaryCopyName(const char *name, uint32_t pid) {
    char expected[40];
    return name && copyTextTo(expected, sizeof expected, TEMP_COPY_PREFIX) &&
           appendDecimal(expected, sizeof expected, pid) && appendTextTo(expected, sizeof expected, ".exe") &&
           startsWithBlind(name, expected) && name[textLength(expected)] == 0;
}

bool buildCopyGuardName(char *dest, size_t size, const char *folderName) {
    if (!dest || size == 0) return false;
    const bool whole = copyTextTo(dest, size, "removeapp copy ") && appendTextTo(dest, size, folderName);
    if (!whole) dest[0] = 0;
    return whole;
}
