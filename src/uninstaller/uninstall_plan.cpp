// The uninstaller's command line, the installation it may touch, the names
// of the product in its folders, and the closing message.
#include "uninstaller/uninstall_plan.h"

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
    // Quotes toggle wherever they stand, so "/S" in quotes and /"S" both give /S, and an unclosed
    // quote takes in the rest of the line.
    for (; *line && (quoted || !isBlank(*line)); ++line) {
        if (*line == '"') {
            quoted = !quoted;
            continue;
        }
        // One place is kept for the NUL. Characters that do not fit are dropped, but the line
        // still advances, so the tail of a long word is never read as a word of its own.
        if (used + 1 < size) word[used++] = *line;
    }
    word[used] = 0;
    while (isBlank(*line)) ++line;
    return line;
}

}  // namespace

bool parseUninstallCommand(const char *commandLine, UninstallOptions &options) {
    // Reset first, so that a null line also leaves defined options.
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
            // strtoul itself would skip blanks and take a sign, hence the check of the first
            // digit. "/W:12" gives 12; "/W:", "/W:0", "/W:-5" and "/W:12x" are refused.
            if (word[3] < '0' || word[3] > '9' || *end || value == 0 || value > 0xFFFFFFFFul) {
                // Parsing goes on, so a later /S still counts although the result is already
                // false.
                wellFormed = false;
                continue;
            }
            options.finishing = true;
            options.waitFor = static_cast<uint32_t>(value);
        }
    }
    return wellFormed;
}

bool isProvableInstallDir(const char *registered, const char *canonical, const char *shortForm,
                          const SystemFolderList &systemFolders) {
    // Compared byte for byte: even a difference in letter case alone refuses the folder.
    if (!isAbsoluteDirectory(registered) || !canonical || strcmp(registered, canonical) != 0) return false;
    const char *const spellings[] = {canonical, shortForm ? shortForm : ""};
    return judgeOwnedFolder(spellings, 2, systemFolders).verdict == OWNED_OK;
}

// The subfolder of a row ("" for the installation directory itself).
static const char *rowFolder(int row) {
    for (int slot = 0; slot < SUBFOLDER_COUNT; ++slot) {
        const size_t length = strlen(installSubfolders[slot]);
        // The separator must follow directly: a subfolder "\ab" matches "\ab\x.dat" but not
        // "\abc\x.dat".
        if (strncmp(destinationPath[row], installSubfolders[slot], length) == 0 && destinationPath[row][length] == '\\')
            return installSubfolders[slot];
    }
    return "";
}

static int folderSlot(int row) {
    const char *folder = rowFolder(row);
    for (int slot = 0; slot < SUBFOLDER_COUNT; ++slot)
        if (folder == installSubfolders[slot]) return slot;
    return -1;
}

// A spare file of a row of the folder slot, which an interrupted setup left there.
static bool isLeftoverName(const char *name, int slot) {
    const int row = spareNameRow(name, nullptr);
    // The range is checked before folderSlot uses the row as an index.
    return row >= 0 && row < MANIFEST_ROWS && folderSlot(row) == slot;
}

bool isProductName(const char *name, int slot) {
    if (!name) return false;
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        if (folderSlot(row) != slot) continue;
        // Needs a separator in every destinationPath, because the result of lastSeparator is used
        // unchecked.
        if (sameFolder(lastSeparator(destinationPath[row]) + 1, name)) return true;
    }
    // Subfolders are themselves names only in the installation directory.
    if (slot < 0)
        for (const char *subfolder : installSubfolders)
            if (sameFolder(subfolder + 1, name)) return true;
    return isLeftoverName(name, slot);
}

void startRemovalReport(char *dest, size_t size) {
    if (dest && size) copyTextTo(dest, size, REMOVED_TEXT);
}

void addNotRemoved(char *dest, size_t size, const char *what, const char *note) {
    if (!dest || size == 0) return;
    // The report's text is its only state: the first part listed replaces the success text with
    // the heading, later ones find the heading and add to it.
    if (strcmp(dest, REMOVED_TEXT) == 0 && !copyTextTo(dest, size, NOT_REMOVED_HEADING)) return;
    char line[COPY_PATH_SIZE + 64];
    if (!copyTextTo(line, sizeof line, what) || !appendTextTo(line, sizeof line, note ? note : "")) {
        // When name and note together do not fit, the name is listed without its note.
        listUnremovedFile(dest, size, what);
        return;
    }
    listUnremovedFile(dest, size, line);
}

bool reportIsClean(const char *report) { return report && strcmp(report, REMOVED_TEXT) == 0; }
