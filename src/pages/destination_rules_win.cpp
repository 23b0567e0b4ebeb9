// The destination verdict's warnings, shown by "Next" and by the folder
// browser's "OK".
#include "pages/destination_rules_win.h"

#include "pages/destination_rules.h"
#include "pages/owned_folder_warning.h"
#include "state/folder_name.h"
#include "state/owned_folder_win.h"
#include "state/path_join.h"
#include "state/setup_log.h"
#include "state/setup_state.h"
#include "state/text.h"

void warnRefused(HWND owner, const char *logPrefix, const char *text, int focusId) {
    logEvent("%s%s", logPrefix, text);
    if (setup.silent) return;
    MessageBoxA(owner, text, "Warning", MB_ICONWARNING);
    if (focusId) SetFocus(GetDlgItem(owner, focusId));
}

static void warn(HWND owner, const char *text, int focusId) {
    warnRefused(owner, DESTINATION_REFUSED, text, focusId);
}

int refuseDestination(HWND owner, int nameId) {
    // The owned-folder rule is asked about the joined directory in every
    // spelling the platform gives; the verdict is used only where the
    // directory has passed the name and form checks.
    static char dir[PATH_SIZE];
    OwnedJudgement owned = {OWNED_OK, -1};
    if (joinByLength(dir, setup.browsePath, setup.folderName)) owned = judgeFolderHere(dir);
    switch (judgeDestination(setup.browsePath, setup.folderName, setup.driveNotReady != 0, setup.freeKb,
                             pathMeasureFor(setup.windowsVersion), owned.verdict)) {
    case DESTINATION_OK: return -1;
    case DESTINATION_NO_NAME: warn(owner, NO_DIRECTORY_TEXT, nameId); return 1;
    // Nothing is made from a name that would leave the product folder or
    // that the file system refuses, nor from a path too long for the copy.
    case DESTINATION_BAD_NAME: warn(owner, INVALID_NAME_TEXT, nameId); return 1;
    case DESTINATION_TOO_LONG: warn(owner, PATH_TOO_LONG_TEXT, nameId); return 1;
    case DESTINATION_NOT_ON_DRIVE: warn(owner, NOT_ON_DRIVE_TEXT, nameId); return 1;
    case DESTINATION_NOT_OWNABLE:
        formatOwnedFolderWarning(setup.messageText, sizeof setup.messageText, FOR_INSTALLATION, dir, owned,
                                 systemFolders());
        warn(owner, setup.messageText, nameId);
        return 1;
    case DESTINATION_NOT_READY: warn(owner, NOT_READY_TEXT, 0); return 0;
    case DESTINATION_NO_SPACE:
        // The answer is not used: the page or the browser stays, so that another drive can be picked.
        logEvent("%s%s", DESTINATION_REFUSED, NO_SPACE_TEXT);
        if (!setup.silent) MessageBoxA(owner, NO_SPACE_TEXT, nullptr, MB_YESNO | MB_ICONERROR);
        return 0;
    }
    return -1;
}
