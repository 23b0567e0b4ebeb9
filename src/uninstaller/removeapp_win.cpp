// The uninstaller, removeapp.exe. It works only on an installation it can
// prove, removes only what the setup's record names, all of it or nothing.
// Started with a question it hands the removal to a temporary copy of itself;
// quietly (/S) it removes in place.
#include <windows.h>

#include <cstdint>

#include "install/run_journal_win.h"
#include "state/file_kind_win.h"
#include "state/lead_bytes.h"
#include "state/text.h"
#include "uninstaller/record_win.h"
#include "uninstaller/removal_win.h"
#include "uninstaller/restart_removal_win.h"
#include "uninstaller/temporary_copy_win.h"
#include "uninstaller/uninstall_plan.h"
#include "uninstaller/uninstaller_win.h"

UninstallRun run;

void show(const char *text, UINT icon) { MessageBoxA(nullptr, text, REMOVE_CAPTION, MB_OK | icon); }

namespace {

void showWithPath(const char *text, const char *path) {
    copyText(run.question, text);
    appendText(run.question, path);
    show(run.question, MB_ICONWARNING);
}

// The temporary copy: it waits for the first process, removes, and leaves its
// own file and folder to the next restart.
int finishRemoval(const UninstallOptions &options) {
    static char folder[PATH_SIZE];
    if (!runsAsTemporaryCopy(folder, sizeof folder)) return EXIT_REFUSED;
    // A current directory in the installation, the first process's, would
    // keep the installation's folder.
    SetCurrentDirectoryA(folder);
    HANDLE first = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(options.waitFor));
    WaitForSingleObject(first, 60000);
    CloseHandle(first);
    int exitCode = EXIT_NOT_INSTALLED;
    // The first process held the mutex until it ended; a setup started meanwhile holds it now.
    if (!takeRunMutex()) {
        if (!options.quiet) show(REMOVAL_BUSY_TEXT, MB_ICONWARNING);
        exitCode = EXIT_CANCELLED;
    } else {
        removeEndedCopies(folder);
        switch (readInstallation()) {
        case FOUND:
            exitCode = isFolder(run.installation.installDir) ? removeInstallation(FROM_COPY, options.quiet)
                                                             : offerToForget(options.quiet);
            break;
        case REFUSED: exitCode = EXIT_REFUSED; break;
        case NOT_FOUND: break;
        }
    }
    removeAtRestart(run.selfPath);
    removeAtRestart(folder);
    writeWininit();
    return exitCode;
}

// The uninstaller started from the installation (or the entry).
int uninstall(const UninstallOptions &options) {
    // Nothing is looked at while a setup of the product runs: it changes the
    // installation and the entry, and keeps backups this removal must not touch.
    if (!takeRunMutex()) {
        if (!options.quiet) show(REMOVAL_BUSY_TEXT, MB_ICONWARNING);
        return EXIT_CANCELLED;
    }
    // An earlier removal ended from outside may have left its copy's folder.
    removeEndedCopies(nullptr);
    if (endedSetupLeftItsJournal()) {
        if (!options.quiet) show(REMOVAL_AFTER_ENDED_SETUP_TEXT, MB_ICONWARNING);
        return EXIT_CANCELLED;
    }
    const Installation &installation = run.installation;
    switch (readInstallation()) {
    case NOT_FOUND:
        if (!options.quiet) show(NOT_INSTALLED_TEXT, MB_ICONWARNING);
        return EXIT_NOT_INSTALLED;
    case REFUSED:
        if (!options.quiet) showWithPath(REFUSED_TEXT, installation.installDir);
        return EXIT_REFUSED;
    case FOUND: break;
    }
    if (!isFolder(installation.installDir)) return offerToForget(options.quiet);
    if (!runsFrom(installation.installDir)) {
        if (!options.quiet) showWithPath(ELSEWHERE_TEXT, installation.installDir);
        return EXIT_REFUSED;
    }
    if (!options.quiet &&
        MessageBoxA(nullptr, REMOVE_QUESTION, REMOVE_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return EXIT_REMOVED;
    // Quietly the removal runs here, so that its exit code is this process's;
    // otherwise a copy finishes it, and this file goes with the rest.
    if (!options.quiet && startTemporaryCopy()) return EXIT_REMOVED;
    return removeInstallation(IN_PLACE, options.quiet);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    loadLeadBytes();
    run.ninetyFive = (GetVersion() & 0x80000000u) != 0;
    const DWORD selfLength = GetModuleFileNameA(nullptr, run.selfPath, sizeof run.selfPath);
    if (selfLength == 0 || selfLength >= sizeof run.selfPath) return EXIT_REFUSED;
    UninstallOptions options;
    parseUninstallCommand(commandLine, options);
    const int exitCode = options.finishing ? finishRemoval(options) : uninstall(options);
    // Without /S the uninstaller ends with exit code 0 in every case.
    return options.quiet ? exitCode : 0;
}
