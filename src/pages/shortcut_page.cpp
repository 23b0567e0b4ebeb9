// The shortcut page's rules: the programs folder, the climbing limit and the
// warning of "Finnish". Portable: the platform calls live in shortcut_page_win.cpp.
#include "pages/shortcut_page.h"

#include <cstring>

#include "install/registration.h"
#include "state/constants.h"
#include "state/lead_bytes.h"
#include "state/owned_folder.h"
#include "state/path_join.h"
#include "state/text.h"

// The common programs folder counts only outside the 95 family and only when it is known; next
// comes the user's own, and last a path built from windowsDir. The choice is made once: a common
// path too long for dest makes the call fail rather than fall back to the user's folder.
bool chooseProgramsFolder(char *dest, size_t size, uint32_t windowsVersion, const char *commonPrograms,
                          const char *userPrograms, const char *windowsDir) {
    if (!dest || size == 0) return false;
    bool whole;
    if (!isWindows95Family(windowsVersion) && commonPrograms && commonPrograms[0]) {
        whole = copyTextTo(dest, size, commonPrograms);
    } else if (userPrograms && userPrograms[0]) {
        whole = copyTextTo(dest, size, userPrograms);
    } else {
        whole = joinDirect(dest, size, windowsDir, "\\Start Menu\\Programs");
    }
    // The start of a path that did not fit could name another folder, so a failure leaves dest
    // empty.
    if (!whole) dest[0] = 0;
    return whole;
}

// The length of the path up to its last separator: "C:\Windows\Start Menu\Programs" gives 21, the
// length of "C:\Windows\Start Menu". Without a separator the whole length counts, and null gives
// 0.
int32_t startMenuFolderLength(const char *programsDir) {
    if (!programsDir) return 0;
    const char *last = lastSeparator(programsDir);
    return static_cast<int32_t>(last ? last - programsDir : strlen(programsDir));
}

// Gathers one line for each thing that is missing, then puts them all under one heading. False,
// with dest empty, when nothing is missing.
bool buildFinishWarning(char *dest, size_t size, const FinishOutcome &outcome, const char *shortcutDir) {
    if (!dest || size == 0) return false;
    dest[0] = 0;
    // Static, as the setup's other path buffers: the frame stays within a page.
    static char missing[3 * PATH_SIZE];
    missing[0] = 0;
    size_t used = 0;
    auto line = [&](const char *format, const char *text) {
        if (used < sizeof missing) formatTextTo(missing + used, sizeof missing - used, format, text);
        // Read back from the buffer, since a line may have been cut to the room left.
        used = strlen(missing);
    };
    if (!(outcome.registered & REGISTERED_UNINSTALL)) line("\n- %s", "the uninstall entry in the registry");
    if (!(outcome.registered & REGISTERED_APP_PATH)) line("\n- %s", "the application path entry in the registry");
    const char *folder = shortcutDir ? shortcutDir : "";
    // A linked folder is reported once, whether or not it was made; the loop below then adds no
    // line for the single shortcuts.
    if (outcome.folderIsLink)
        line("\n- the shortcuts in %s, which is a link (Setup does not write through it)", folder);
    else if (!outcome.folderMade)
        line("\n- the shortcut folder %s", folder);
    char names[80] = "";
    int missingShortcuts = 0;
    for (int row = 0; row < SHORTCUT_COUNT; ++row) {
        // A link at the shortcut's own name gets its own line with the reason, and stays out of
        // the list of names.
        if (outcome.shortcutIsLink[row] && !outcome.folderIsLink) {
            static char linkPath[PATH_SIZE + 16];
            // Where folder and name do not fit together, the bare name has to do.
            if (!joinDirect(linkPath, folder, shortcutRows[row].linkName)) copyText(linkPath, shortcutRows[row].linkName + 1);
            line("\n- the shortcut %s, as a link stands at that name (Setup does not write through it)", linkPath);
            continue;
        }
        if (outcome.shortcutWritten[row] || outcome.folderIsLink) continue;
        // Counts after testing, so the comma comes before each name but the first.
        if (missingShortcuts++) appendText(names, ", ");
        appendText(names, shortcutRows[row].linkName + 1);  // without its leading "\"
    }
    if (missingShortcuts) line(missingShortcuts == 1 ? "\n- the shortcut %s" : "\n- the shortcuts %s", names);
    if (used == 0) return false;
    formatTextTo(dest, size, "The program files are installed, but Setup could not create:%s", missing);
    return true;
}

bool buildForeignLinksQuestion(char *dest, size_t size, const char *folder, const bool (&foreign)[SHORTCUT_COUNT]) {
    if (!dest || size == 0) return false;
    dest[0] = 0;
    // Counted beforehand, because the joining words depend on which name is the last.
    int count = 0;
    for (bool row : foreign) count += row ? 1 : 0;
    if (count == 0) return false;
    char names[80] = "";
    int named = 0;
    for (int row = 0; row < SHORTCUT_COUNT; ++row) {
        if (!foreign[row]) continue;
        // With three names, the second finds named at 2 and takes a comma, the third finds it at 3
        // and takes " and ": "a, b and c".
        if (named++) appendText(names, named == count ? " and " : ", ");
        appendText(names, shortcutRows[row].linkName + 1);  // without its leading "\"
    }
    formatTextTo(dest, size,
                 count == 1 ? "The shortcut folder %s already holds %s, which does not start this installation of "
                              DESCRIBED_NAME ": it may belong to another program.\nReplace it?"
                            : "The shortcut folder %s already holds %s, which do not start this installation of "
                              DESCRIBED_NAME ": they may belong to another program.\nReplace them?",
                 folder ? folder : "", names);
    return true;
}

// Only the target's place decides, not which program it is.
bool startsThisInstallation(const char *target, const char *installDir) { return liesBelow(target, installDir); }
