// The uninstaller's command line, the installation it may touch, its removal
// order over the manifest and the shortcut table, and the closing message.
#include "product/uninstall_plan.h"

#include <cstdlib>
#include <cstring>

#include "state/absolute_dir.h"
#include "state/constants.h"
#include "state/lead_bytes.h"
#include "state/path_join.h"
#include "state/text.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One word of the line into word (quotes dropped); returns where the next starts.
const char *nextWord(const char *line, char *word, size_t size) {
    size_t used = 0;
    bool quoted = false;
    // A blank ends the word only outside quotes, so a quoted path with spaces stays one word; a
    // quote that is not closed runs to the end of the line.
    for (; *line && (quoted || !isBlank(*line)); ++line) {
        if (*line == '"') {
            quoted = !quoted;
            continue;
        }
        // What does not fit is still read but dropped, so an overlong word is cut rather than
        // split into two. One byte is kept for the closing zero.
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
    // The digits come out lowest first, 407 as 7, 0, 4, and are turned round below. The test
    // stands at the end so that 0 still gives one digit.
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

// False only when a /W: word is malformed. Reading goes on after it, so the other options still
// take effect; unknown switches and words without "/" or "-" are passed over. A null line counts
// as one without options.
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
        const char flag = upperCaseLetter(word[1]);
        if (flag == 'S' && word[2] == 0) {
            options.quiet = true;
        } else if (flag == 'W' && word[2] == ':') {
            char *end = nullptr;
            const unsigned long value = strtoul(word + 3, &end, 10);
            // strtoul itself would take leading blanks or a sign, hence the test of the first
            // digit; *end refuses trailing text, as in /W:12x. Zero is refused too, since waitFor
            // stays 0 when no /W: was given.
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

// Writes the line that parseUninstallCommand reads back: handle 52 with quiet gives the quoted
// path followed by /W:52 /S. The quotes keep a path with blanks in one word, and the handle must
// not be 0, which the parser refuses. A line that does not fit is emptied, not left cut.
bool buildFinishCommand(char *dest, size_t size, const char *copyPath, uint32_t handle, bool quiet) {
    if (!dest || size == 0) return false;
    const bool whole = copyTextTo(dest, size, "\"") && appendTextTo(dest, size, copyPath) &&
                       appendTextTo(dest, size, "\" /W:") && appendDecimal(dest, size, handle) &&
                       appendTextTo(dest, size, quiet ? " /S" : "");
    if (!whole) dest[0] = 0;
    return whole;
}

// The attempt number follows the process id, so a caller whose folder name is taken can try the
// next: process 812, attempt 2 ends in 812.2.
bool buildTempFolderPath(char *dest, size_t size, const char *tempDir, unsigned long processId, unsigned attempt) {
    char name[48];
    const bool named = copyTextTo(name, sizeof name, TEMP_FOLDER_PREFIX) && appendDecimal(name, sizeof name, processId) &&
                       appendTextTo(name, sizeof name, ".") && appendDecimal(name, sizeof name, attempt);
    if (!named || !joinByLastChar(dest, size, tempDir, name)) {
        if (dest && size) dest[0] = 0;
        return false;
    }
    return true;
}

bool buildTempCopyPath(char *dest, size_t size, const char *folder, unsigned long processId) {
    char name[40];
    if (!copyTextTo(name, sizeof name, TEMP_COPY_PREFIX) || !appendDecimal(name, sizeof name, processId) ||
        !appendTextTo(name, sizeof name, ".exe"))
        return false;
    return joinByLastChar(dest, size, folder, name);
}

// The registered path must equal the canonical one byte for byte, so even a difference in case
// refuses it. The short form is then judged beside it as a second spelling of the same folder; a
// missing one is passed as an empty text.
bool isProvableInstallDir(const char *registered, const char *canonical, const char *shortForm,
                          const SystemFolderList &systemFolders) {
    if (!isAbsoluteDirectory(registered) || !canonical || strcmp(registered, canonical) != 0) return false;
    const char *const spellings[] = {canonical, shortForm ? shortForm : ""};
    return judgeOwnedFolder(spellings, 2, systemFolders).verdict == OWNED_OK;
}

// The range test comes first because step also counts links and folders, which have no row in
// destinationPath.
bool isOwnFileStep(int step) { return step >= 0 && step < MANIFEST_ROWS && strcmp(destinationPath[step], UNINSTALLER_NAME) == 0; }

// The character after the match must be "\", or a folder whose name merely begins the same would
// match. The result is the table's own pointer, on which folderSlot relies; row is not checked
// here.
const char *rowFolder(int row) {
    for (int slot = 0; slot < SUBFOLDER_COUNT; ++slot) {
        const size_t length = strlen(installSubfolders[slot]);
        if (strncmp(destinationPath[row], installSubfolders[slot], length) == 0 && destinationPath[row][length] == '\\')
            return installSubfolders[slot];
    }
    return "";
}

// Compares pointers, not texts. A row that lies in no subfolder gives -1, the slot that stands for
// the installation directory itself.
static int folderSlot(int row) {
    const char *folder = rowFolder(row);
    for (int slot = 0; slot < SUBFOLDER_COUNT; ++slot)
        if (folder == installSubfolders[slot]) return slot;
    return -1;
}

// A spare name carries its row, and counts as a leftover only in the folder where that row's file
// belongs.
bool isLeftoverName(const char *name, int slot) {
    const int row = spareNameRow(name, nullptr);
    return row >= 0 && row < MANIFEST_ROWS && folderSlot(row) == slot;
}

// Needs a "\" in each row's destinationPath, since the name compared is what follows the last one.
// In the installation directory (slot below 0) the subfolders' own names count as well, without
// their leading "\".
bool isProductName(const char *name, int slot) {
    if (!name) return false;
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        if (folderSlot(row) != slot) continue;
        if (sameFolder(lastSeparator(destinationPath[row]) + 1, name)) return true;
    }
    if (slot < 0)
        for (const char *subfolder : installSubfolders)
            if (sameFolder(subfolder + 1, name)) return true;
    return isLeftoverName(name, slot);
}

// installDir cut at its last separator count times; false when that would
// reach a drive root or a share, which the setup never made.
static bool parentFolder(char *dest, size_t size, const char *installDir, int count) {
    if (!copyTextTo(dest, size, installDir)) return false;
    // With count 2, C:\a\b\c becomes C:\a. On failure dest may hold a half-cut path, which
    // removalStep empties.
    for (int i = 0; i < count; ++i) {
        char *cut = lastSeparator(dest);
        if (!cut) return false;
        *cut = 0;
    }
    return isAbsoluteDirectory(dest);
}

// For folder steps only. Parents are counted from the nearest upwards: with parents at 2,
// FIRST_PARENT_STEP and the step after it apply.
static bool madeFolder(const MadeFolders &made, int step) {
    switch (step) {
    case FIRST_FOLDER_STEP: return made.bits & MADE_PAGES_FOLDER;
    case FIRST_FOLDER_STEP + 1: return made.bits & MADE_AUDIO_FOLDER;
    case INSTALL_DIR_STEP: return made.bits & MADE_INSTALL_DIR;
    case SHORTCUT_DIR_STEP: return made.bits & MADE_SHORTCUT_DIR;
    default:
        // A parent was made only together with the installation directory.
        return (made.bits & MADE_INSTALL_DIR) && step - FIRST_PARENT_STEP < made.parents;
    }
}

// Steps run upwards through files, links, subfolders, the installation directory, its parents and
// the shortcut folder, so that a folder comes after what was put in it. False means that this step
// has nothing to remove, not that the removal is over: a folder this setup did not make gives it
// too.
bool removalStep(char *dest, size_t size, RemovalKind &kind, int step, const char *installDir, const char *shortcutDir,
                 const MadeFolders &made) {
    if (!dest || size == 0) return false;
    dest[0] = 0;
    kind = REMOVE_FILE;
    if (step < 0 || step >= REMOVAL_STEPS || !installDir || !*installDir) return false;
    bool whole = false;
    if (step < MANIFEST_ROWS) {
        whole = manifestDestinationPath(dest, size, installDir, step);
    } else if (step < FIRST_FOLDER_STEP) {
        kind = REMOVE_LINK;
        whole = shortcutDir && *shortcutDir &&
                joinDirect(dest, size, shortcutDir, shortcutRows[step - FIRST_LINK_STEP].linkName);
    } else {
        kind = REMOVE_FOLDER;
        if (!madeFolder(made, step)) {
            whole = false;
        } else if (step < INSTALL_DIR_STEP) {
            whole = manifestSubfolderPath(dest, size, installDir, step - FIRST_FOLDER_STEP);
        } else if (step == INSTALL_DIR_STEP) {
            whole = copyTextTo(dest, size, installDir);
        } else if (step < SHORTCUT_DIR_STEP) {
            // The first parent step cuts one level, the next two, so the deeper parent goes before
            // the one that holds it.
            whole = parentFolder(dest, size, installDir, step - FIRST_PARENT_STEP + 1);
        } else {
            whole = shortcutDir && *shortcutDir && copyTextTo(dest, size, shortcutDir);
        }
    }
    if (!whole) dest[0] = 0;
    return whole;
}

void startRemovalReport(char *dest, size_t size) {
    if (dest && size) copyTextTo(dest, size, REMOVED_TEXT);
}

void addNotRemoved(char *dest, size_t size, const char *what, const char *note) {
    if (!dest || size == 0) return;
    // The success text also serves as the mark that nothing has failed yet: the first failure
    // replaces it with the heading, later ones only add their line.
    if (strcmp(dest, REMOVED_TEXT) == 0 && !copyTextTo(dest, size, NOT_REMOVED_HEADING)) return;
    char line[COPY_PATH_SIZE + 64];
    // When the note does not fit, the name is listed without it.
    if (!copyTextTo(line, sizeof line, what) || !appendTextTo(line, sizeof line, note ? note : "")) {
        listUnremovedFile(dest, size, what);
        return;
    }
    listUnremovedFile(dest, size, line);
}

// Holds only for a text begun by startRemovalReport and changed by nothing but addNotRemoved.
bool reportIsClean(const char *report) { return report && strcmp(report, REMOVED_TEXT) == 0; }
