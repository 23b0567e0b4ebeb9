// The options, the log's first and last lines, and the silent run.
#include "shell/run_options_win.h"

#include <windows.h>

#include "install/copy_step_win.h"
#include "install/manifest.h"
#include "install/registration_details.h"
#include "shell/handlers.h"
#include "shell/startup_win.h"
#include "state/exit_codes.h"
#include "state/setup_log.h"
#include "state/setup_state.h"
#include "state/text.h"
#include "state/windows_family.h"

// Turns the command line into settings and a log, and carries a silent run through to its exit
// code. After takeRunOptions, startSilentRun makes its checks and arms a repeating timer, whose
// events each let silentCopyNext place one row, finish the installation or roll back. Between
// events the state lives in the shared setup record and in namedGroup. decideExitCode settles and
// logs the exit code at the closing step, unless refuseRun has set it already.
static const char LOG_REFUSED_TEXT[] = "The log file %s cannot be written. Setup goes on without a log.";

static void logSystem() {
    const DWORD version = GetVersion();
    // The low byte is the major version, the next the minor, and bits 16 to 30 the build; 0x7FFF
    // drops the top bit, a platform flag. 0x0A280105 gives 5.1 build 2600.
    logEvent("%s Setup %s on Windows %lu.%lu build %lu (%s family)", PRODUCT_NAME, PRODUCT_VERSION,
             static_cast<unsigned long>(version & 0xFF), static_cast<unsigned long>((version >> 8) & 0xFF),
             static_cast<unsigned long>((version >> 16) & 0x7FFF), isWindows95Family(version) ? "95" : "NT");
}

int takeRunOptions(const char **arguments) {
    if (!holdsOptions(*arguments)) return -1;
    // The verdict waits in fine until the silent flag is set and the log is open, so that a
    // refused option is still logged and a silent run shows no box for it.
    const bool fine = readOptions(*arguments, &setup.options);
    setup.silent = setup.options.silent ? 1 : 0;
    if (setup.options.logPath[0]) {
        if (openSetupLog(setup.options.logPath)) {
            logSystem();
        } else if (!setup.silent) {
            formatText(setup.messageText, LOG_REFUSED_TEXT, setup.options.logPath);
            showSetupBox(setup.messageText, MB_ICONWARNING);
        }
    }
    logEvent("Options: %s", *arguments);
    if (!fine) {
        formatOptionFault(setup.messageText, sizeof setup.messageText, setup.options);
        if (!setup.silent) showSetupBox(setup.messageText, MB_ICONERROR);
        return endBeforeStart(setup.messageText);
    }
    if (setup.options.help) {
        // Asked for in so many words: the list is shown in the silent run too.
        showSetupBox(OPTION_LIST_TEXT, MB_ICONINFORMATION);
        logEvent("The options were shown; exit code %d", EXIT_INSTALLED);
        return EXIT_INSTALLED;
    }
    *arguments = "";
    return -1;
}

int endBeforeStart(const char *why) {
    logEvent("Setup could not start: %s", why);
    logEvent("The run ends; exit code %d", EXIT_NOT_STARTED);
    return EXIT_NOT_STARTED;
}

void refuseRun(int exitCode, const char *why) {
    logEvent("Refused before anything changed: %s", why);
    // With exitCodeSet, decideExitCode keeps this code instead of deriving one from
    // STEP_CANCELLED.
    setup.exitCode = exitCode;
    setup.exitCodeSet = 1;
    armStep(STEP_CANCELLED, STEP_PERIOD_MS);
}

// Set by startSilentRun and read at the copy's end, because the timer events between them carry no
// data.
static bool namedGroup;

void startSilentRun() {
    logEvent("Silent run");
    if (!chooseSilentDestination()) {
        refuseRun(EXIT_REFUSED, "the installation directory");
        return;
    }
    chooseSystemProgramsFolder();
    const int group = takeGroupOption();
    if (group < 0) {
        refuseRun(EXIT_REFUSED, "the Start Menu folder");
        return;
    }
    namedGroup = group > 0;
    // The last check that can refuse has to stand before makeChosenDestination, since refuseRun
    // logs that nothing has changed.
    if (refusedBeforeChange()) {
        refuseRun(EXIT_REFUSED, "nothing was changed");
        return;
    }
    makeChosenDestination();
    setup.copyIndex = 0;
    setup.cancelRequested = 0;
    beginCopy();
    armStep(STEP_SILENT_COPY, COPY_TICK_MS);
}

void logCopyFailure() {
    logEvent("The copy failed: from %s to %s, system error %lu", setup.copyFrom, setup.copyTo,
             static_cast<unsigned long>(GetLastError()));
}

static void failSilentCopy() {
    // Logged first, because the calls below can replace the system's last error.
    logCopyFailure();
    killCurrentStep();
    rollBackCopy();
    armStep(STEP_FAILED, STEP_PERIOD_MS);
}

void silentCopyNext() {
    // The end takes an event of its own: were there 12 rows, the twelfth event would place row 11
    // and the thirteenth would finish.
    if (setup.copyIndex >= MANIFEST_ROWS) {
        killCurrentStep();
        if (!finishCopy()) {
            failSilentCopy();
            return;
        }
        finishInstallation(namedGroup, namedGroup);
        return;
    }
    if (!placeCopyRow(setup.copyIndex)) {
        failSilentCopy();
        return;
    }
    ++setup.copyIndex;
}

// The order is fixed by the literal indexes in decideExitCode, not by the values of RunEnding.
static const char *const endingNames[] = {"installed", "installed, but a part failed", "cancelled",
                                          "the copy failed and was rolled back", "ended from outside"};

void decideExitCode(unsigned closingStep) {
    static bool logged = false;
    if (logged) return;
    logged = true;
    if (setup.exitCodeSet) {
        logEvent("The run ends; exit code %d", setup.exitCode);
        return;
    }
    // Stays when closingStep is none of the three below; the name logged is then endingNames[4].
    RunEnding ending = ENDED_CLOSED;
    if (closingStep == STEP_DONE) ending = ENDED_DONE;
    if (closingStep == STEP_FAILED) ending = ENDED_FAILED;
    if (closingStep == STEP_CANCELLED) ending = ENDED_CANCELLED;
    setup.exitCode = exitCodeOf(ending, setup.changed != 0, setup.partFailed != 0);
    setup.exitCodeSet = 1;
    const char *name = endingNames[4];
    if (ending == ENDED_DONE) name = setup.partFailed ? endingNames[1] : endingNames[0];
    if (ending == ENDED_CANCELLED) name = endingNames[2];
    if (ending == ENDED_FAILED) name = endingNames[3];
    logEvent("The run ends: %s; exit code %d", name, setup.exitCode);
}
