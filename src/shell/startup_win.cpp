// Start-up before the main window: critical errors go to the program (no
// "no disk" box of the system), the lead bytes of the ANSI code page, the
// platform's family, and a source directory that is absolute, short enough
// for the family's file functions and holds the ten medium files.
#include "shell/startup_win.h"

#include <windows.h>

#include "install/manifest.h"
#include "install/manifest_paths.h"
#include "shell/startup.h"
#include "state/file_kind_win.h"
#include "state/lead_bytes.h"
#include "state/path_join.h"
#include "state/setup_log.h"
#include "state/setup_state.h"
#include "state/text.h"

static const char TOO_LONG_TEXT[] = "The source path is too long.";

int showSetupBox(const char *text, UINT icon) { return MessageBoxA(nullptr, text, "Setup", MB_OK | icon); }

void tellUserInBox(const char *text, UINT icon) {
    if (!setup.silent && !showSetupBox(text, icon))
        logEvent("No message box could be shown: system error %lu", GetLastError());
}

static void tellUser(const char *text) {
    logEvent("%s", text);
    tellUserInBox(text, MB_ICONEXCLAMATION);
}

// The first medium file that folder lacks, as a path into missing; false
// when all ten are there.
static bool findMissingMediumFile(const char *folder, char (&missing)[PATH_SIZE + MANIFEST_SLOT_SIZE]) {
    for (int row = 0; row < FIRST_PAYLOAD_ROW; ++row) {
        if (!manifestSourcePath(missing, sizeof missing, folder, row) || !isFile(missing)) return true;
    }
    missing[0] = 0;
    return false;
}

// No argument: the current directory when it holds the medium, else the
// folder of SETUP.EXE (started from a shortcut or from a command box elsewhere).
static void takeDefaultSourceDir() {
    DWORD length = GetCurrentDirectoryA(sizeof setup.sourceDir, setup.sourceDir);
    if (length == 0 || length >= sizeof setup.sourceDir) setup.sourceDir[0] = 0;
    static char missing[PATH_SIZE + MANIFEST_SLOT_SIZE];
    if (setup.sourceDir[0] && !findMissingMediumFile(setup.sourceDir, missing)) return;
    static char module[PATH_SIZE];
    length = GetModuleFileNameA(nullptr, module, sizeof module);
    if (length == 0 || length >= sizeof module) return;
    cutToFolder(module);
    copyText(setup.sourceDir, module);
}

bool prepareSourceDir(const char *arguments) {
    SetErrorMode(SEM_FAILCRITICALERRORS);
    loadLeadBytes();
    // The family decides how every path length is counted from here on.
    setup.windowsVersion = GetVersion();
    if (!takeSourceDir(setup.sourceDir, sizeof setup.sourceDir, arguments)) {
        tellUser(TOO_LONG_TEXT);
        return false;
    }
    if (setup.sourceDir[0] == 0) takeDefaultSourceDir();
    // The destination page changes the current directory: a relative
    // argument such as "." must be fixed now.
    static char full[PATH_SIZE];
    DWORD length = GetFullPathNameA(setup.sourceDir, sizeof full, full, nullptr);
    if (length >= sizeof full) {
        tellUser(TOO_LONG_TEXT);
        return false;
    }
    if (length > 0) copyText(setup.sourceDir, full);
    if (!sourceDirFits(setup.sourceDir, pathMeasureFor(setup.windowsVersion))) {
        tellUser(TOO_LONG_TEXT);
        return false;
    }
    static char missing[PATH_SIZE + MANIFEST_SLOT_SIZE];
    if (findMissingMediumFile(setup.sourceDir, missing)) {
        formatText(setup.messageText, MISSING_MEDIUM_FORMAT, missing);
        tellUser(setup.messageText);
        return false;
    }
    return true;
}
