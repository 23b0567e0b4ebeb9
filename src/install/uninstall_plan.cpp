// The uninstaller's command line, its removal order over the manifest and the
// shortcut table, the temporary copy's name and the closing message.
#include "install/uninstall_plan.h"

#include <cstdlib>
#include <cstring>

#include "install/copy_step.h"
#include "state/path_join.h"
#include "state/text.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// One word of the line into word (quotes dropped); returns where the next starts.
const char *nextWord(const char *line, char *word, size_t size) {
    // The caller has already skipped leading blanks, so the line starts on a word. A blank inside
    // quotes belongs to the word, and a quote that is never closed runs to the end of the line.
    size_t used = 0;
    bool quoted = false;
    for (; *line && (quoted || !isBlank(*line)); ++line) {
        if (*line == '"') {
            quoted = !quoted;
            continue;
        }
        // One byte is kept for the terminator. Characters that no longer fit are dropped but still
        // consumed, so the tail of a long word is not read as a word of its own.
        if (used + 1 < size) word[used++] = *line;
    }
    word[used] = 0;
    while (isBlank(*line)) ++line;
    return line;
}

// The uninstaller appends its few numbers itself, so that it carries no
// formatted printing and stays within its row's size.
bool appendDecimal(char *dest, size_t size, unsigned long value) {
    char digits[24];
    size_t count = 0;
    // The digits come out lowest first and are turned round below: 120 is gathered as 0, 2, 1. The
    // test at the end of the loop lets a value of 0 still give one digit.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    char text[24];
    for (size_t i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
    text[count] = 0;
    return appendTextTo(dest, size, text);
}

}  // namespace

// Unknown words are passed over. A malformed /W makes the result false, but reading goes on, so a
// /S anywhere on the line still sets quiet.
bool parseUninstallCommand(const char *commandLine, UninstallOptions &options) {
    options = UninstallOptions{false, false, 0};
    if (!commandLine) return true;
    const char *line = commandLine;
    while (isBlank(*line)) ++line;
    bool wellFormed = true;
    char word[64];
    while (*line) {
        line = nextWord(line, word, sizeof word);
        if (word[0] != '/' && word[0] != '-') continue;
        const char flag = upper(word[1]);
        if (flag == 'S' && word[2] == 0) {
            options.quiet = true;
        } else if (flag == 'W' && word[2] == ':') {
            char *end = nullptr;
            const unsigned long value = strtoul(word + 3, &end, 10);
            // strtoul by itself would take a sign or leading blanks, so the first character must
            // be a digit. Anything after the number, as in "/W:12x", and a zero are refused too.
            if (word[3] < '0' || word[3] > '9' || *end || value == 0 || value > 0xFFFFFFFFul) {
                wellFormed = false;
                continue;
            }
            options.finishing = true;
            options.waitFor = static_cast<uint32_t>(value);
        }
    }
    return wellFormed;
}

// With handle 120 and quiet set, the line is the quoted copy path followed by " /W:120 /S", which
// parseUninstallCommand reads back. The quotes keep a path with blanks one word. On failure dest
// is left empty, not holding part of a command.
bool buildFinishCommand(char *dest, size_t size, const char *copyPath, uint32_t handle, bool quiet) {
    if (!dest || size == 0) return false;
    const bool whole = copyTextTo(dest, size, "\"") && appendTextTo(dest, size, copyPath) &&
                       appendTextTo(dest, size, "\" /W:") && appendDecimal(dest, size, handle) &&
                       appendTextTo(dest, size, quiet ? " /S" : "");
    if (!whole) dest[0] = 0;
    return whole;
}

bool buildTempCopyPath(char *dest, size_t size, const char *tempDir, unsigned long processId) {
    char name[40];
    if (!copyTextTo(name, sizeof name, TEMP_COPY_PREFIX) || !appendDecimal(name, sizeof name, processId) ||
        !appendTextTo(name, sizeof name, ".exe"))
        return false;
    return joinByLastChar(dest, size, tempDir, name);
}

bool isRemovableInstallDir(const char *dir) {
    if (!dir) return false;
    const size_t length = strlen(dir);
    // A drive root is refused: "C:\" has length 3, while "C:\Q" passes. A relative path, or "C:Q"
    // without the backslash, fails as well.
    const bool drive = length > 3 && upper(dir[0]) >= 'A' && upper(dir[0]) <= 'Z' && dir[1] == ':' && dir[2] == '\\' &&
                       dir[3] != '\\';
    const bool network = length > 2 && dir[0] == '\\' && dir[1] == '\\' && dir[2] != '\\';
    return drive || network;
}

bool isOwnFileStep(int step) { return step >= 0 && step < MANIFEST_ROWS && strcmp(destinationPath[step], UNINSTALLER_NAME) == 0; }

// Steps count up through the manifest files, their subfolders and the installation directory, then
// from FIRST_SHORTCUT_STEP through the links and their folder, so contents come before what holds
// them. False with dest empty means the step has no usable path.
bool removalStep(char *dest, size_t size, RemovalKind &kind, int step, const char *installDir, const char *shortcutDir) {
    if (!dest || size == 0) return false;
    dest[0] = 0;
    kind = REMOVE_FILE;
    bool whole = false;
    if (step >= FIRST_SHORTCUT_STEP) {
        if (!isRemovableInstallDir(shortcutDir)) return false;
        // With three shortcuts, offsets 0 to 2 are links, 3 is the folder, and anything higher
        // leaves whole false.
        const int shortcut = step - FIRST_SHORTCUT_STEP;
        if (shortcut < SHORTCUT_COUNT) {
            whole = joinDirect(dest, size, shortcutDir, shortcutRows[shortcut].linkName);
        } else if (shortcut == SHORTCUT_COUNT) {
            kind = REMOVE_FOLDER;
            whole = copyTextTo(dest, size, shortcutDir);
        }
    } else if (step >= 0 && isRemovableInstallDir(installDir)) {
        if (step < MANIFEST_ROWS) {
            whole = manifestDestinationPath(dest, size, installDir, step);
        } else if (step < MANIFEST_ROWS + SUBFOLDER_COUNT) {
            kind = REMOVE_FOLDER;
            whole = manifestSubfolderPath(dest, size, installDir, step - MANIFEST_ROWS);
        } else {
            kind = REMOVE_FOLDER;
            whole = copyTextTo(dest, size, installDir);
        }
    }
    if (!whole) dest[0] = 0;
    return whole;
}

void startRemovalReport(char *dest, size_t size) {
    if (dest && size) copyTextTo(dest, size, REMOVED_TEXT);
}

void addNotRemoved(char *dest, size_t size, const char *what) {
    if (!dest || size == 0) return;
    // The text itself is the state: only while it still equals REMOVED_TEXT does the heading
    // replace it, so later calls just add to the list. startRemovalReport has to run first.
    if (strcmp(dest, REMOVED_TEXT) == 0 && !copyTextTo(dest, size, NOT_REMOVED_HEADING)) return;
    listUnremovedFile(dest, size, what);
}
