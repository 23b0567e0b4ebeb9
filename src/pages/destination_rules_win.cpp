// The destination verdict's warnings, shown by "Next" and by the folder
// browser's "OK".
#include "pages/destination_rules_win.h"

#include "pages/destination_rules.h"
#include "state/folder_name.h"
#include "state/setup_log.h"
#include "state/setup_state.h"

// The silent run has no page: its warnings go to the log.
static void warn(HWND owner, const char *text, HWND focus) {
    logEvent("Destination refused: %s", text);
    if (setup.silent) return;
    MessageBoxA(owner, text, "Warning", MB_ICONWARNING);
    if (focus) SetFocus(focus);
}

int refuseDestination(HWND owner, HWND nameControl) {
    switch (judgeDestination(setup.browsePath, setup.folderName, setup.driveNotReady != 0, setup.freeKb,
                             pathMeasureFor(setup.windowsVersion))) {
    case DESTINATION_OK: return -1;
    case DESTINATION_NO_NAME: warn(owner, NO_DIRECTORY_TEXT, nameControl); return 1;
    // Nothing is made from a name that would leave the product folder or
    // that the file system refuses, nor from a path too long for the copy.
    case DESTINATION_BAD_NAME: warn(owner, INVALID_NAME_TEXT, nameControl); return 1;
    case DESTINATION_TOO_LONG: warn(owner, PATH_TOO_LONG_TEXT, nameControl); return 1;
    case DESTINATION_NOT_ON_DRIVE: warn(owner, NOT_ON_DRIVE_TEXT, nameControl); return 1;
    case DESTINATION_NOT_READY: warn(owner, NOT_READY_TEXT, nullptr); return 0;
    case DESTINATION_NO_SPACE:
        // The answer is not used: the page or the browser stays, so that another drive can be picked.
        logEvent("Destination refused: %s", NO_SPACE_TEXT);
        if (!setup.silent) MessageBoxA(owner, NO_SPACE_TEXT, nullptr, MB_YESNO | MB_ICONERROR);
        return 0;
    }
    return -1;
}
