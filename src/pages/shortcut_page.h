// The shortcut page's rules: the platform family, the Start Menu folder it
// proposes and how high its browser climbs, the three shortcuts and the
// warning of "Finnish". Portable; no platform headers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "install/registration.h"
#include "install/shortcut_table.h"
#include "state/windows_family.h"

// The Start Menu's programs folder. The NT family takes the all-users folder
// the shell reports, then the user's; the 95 family, whose shell knows no
// all-users folder, takes the user's (the profile's Start Menu where profiles
// are on). Without a folder from the shell, the Windows directory followed by
// "\Start Menu\Programs" (no test of its last character). A folder the shell
// did not report is null or empty; commonPrograms is not looked at on the 95
// family. False, dest emptied, when the result does not fit.
bool chooseProgramsFolder(char *dest, size_t size, uint32_t windowsVersion, const char *commonPrograms,
                          const char *userPrograms, const char *windowsDir);

// The length of the Start Menu folder, the parent of the programs folder:
// the Start Menu browser climbs no higher. The whole length for a path
// without "\", which cannot be climbed at all.
int32_t startMenuFolderLength(const char *programsDir);


// What "Finnish" managed to make: the registration's REGISTERED_* bits, the
// folder and each shortcut.
struct FinishOutcome {
    unsigned registered;  // REGISTERED_* bits
    bool folderMade;      // the shortcut folder exists
    bool shortcutWritten[SHORTCUT_COUNT];
    // Left alone because a link stands there (the folder one the setup named
    // itself, not the folder the user typed), so nothing was written through it.
    bool folderIsLink = false;
    bool shortcutIsLink[SHORTCUT_COUNT] = {};
};

// The one warning that names what "Finnish" could not make, and each link it
// left alone by its path, as the copy step names a row. False when
// everything was made (dest is then emptied); the text is cut cleanly if it
// outgrows dest.
bool buildFinishWarning(char *dest, size_t size, const FinishOutcome &outcome, const char *shortcutDir);

// Before "Finnish" replaces links of the three names that do not start this
// installation (another program's, the user's, an installation elsewhere),
// it asks: foreign[row] for each row of the shortcut table. False, dest
// emptied, when no row is foreign; the text is cut cleanly if it outgrows dest.
bool buildForeignLinksQuestion(char *dest, size_t size, const char *folder, const bool (&foreign)[SHORTCUT_COUNT]);

// A link whose target (its full path) lies in installDir starts this
// installation: "Finnish" replaces it without a question.
bool startsThisInstallation(const char *target, const char *installDir);
