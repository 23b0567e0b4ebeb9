// The destination page: the proposed directory, "Browse", "Next" with its
// checks of the directory shown or typed, and the directory's creation, and "Cancel".
#include <windows.h>

#include <cstring>

#include "install/copy_step_win.h"
#include "install/run_journal.h"
#include "install/run_journal_win.h"
#include "install/files_in_use_win.h"
#include "install/registration_details.h"
#include "shell/cancel_question_win.h"
#include "pages/drive_table.h"
#include "pages/drive_table_win.h"
#include "pages/destination_rules.h"
#include "pages/destination_rules_win.h"
#include "pages/earlier_install.h"
#include "pages/earlier_install_win.h"
#include "pages/owned_folder_warning.h"
#include "pages/path_box_win.h"
#include "pages/typed_directory.h"
#include "pages/typed_directory_win.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "shell/message_maps.h"
#include "state/folder_name.h"
#include "state/owned_folder_win.h"
#include "state/path_join.h"
#include "state/setup_log.h"
#include "state/setup_state.h"
#include "state/text.h"

static const char EXISTS_TEXT[] = "Directory allready exsist or disk isn't writeable.\nContinue with installation anyway";
static const char ELSEWHERE_TEXT[] =
    DESCRIBED_NAME " is already installed in %s.\nIf you install it in another directory, the installation in %s stays "
    "where it is, but it is no longer listed in the installed programs.\nInstall in the other directory anyway?";

static const char NEWER_VERSION_TEXT[] =
    "A newer version of " DESCRIBED_NAME " (%s) is installed in %s. This setup installs version %s.\nInstall the older "
    "version over it anyway?";

INT_PTR showDestinationPage(HWND owner) {
    DialogBoxParamA(setup.instance, "IDD_DIR", owner, destinationDialogProc, 0);
    return 0;
}

// installDir from the two pieces, shown in edit 101 with its end in view. A
// join that would not fit keeps the directory shown before.
static void showInstallDir(HWND page) {
    if (!joinByLength(setup.installDir, setup.browsePath, setup.folderName)) MessageBeep(SIMPLE_BEEP);
    showPathAtEnd(page, IDC_DIRECTORY, setup.installDir);
}

// What the page and the silent run start from: the drives, the proposed
// folder name and directory, and the folders' security record.
static void proposeDestination() {
    buildDriveTable();
    copyText(setup.folderName, PRODUCT_NAME);
    proposeEarlierInstallation();
    setup.dirSecurity.nLength = sizeof setup.dirSecurity;
    setup.dirSecurity.lpSecurityDescriptor = nullptr;
    setup.dirSecurity.bInheritHandle = FALSE;
}

LRESULT initDestinationPage(HWND page, UINT, WPARAM, LPARAM) {
    proposeDestination();
    showInstallDir(page);
    // /D= stands in the box as if typed: "Next" judges it by the typed rules.
    if (setup.options.destination[0]) SetDlgItemTextA(page, IDC_DIRECTORY, setup.options.destination);
    return 1;
}

// The silent run has no page: its warnings go to the log.
static void warn(HWND page, const char *text) {
    warnRefused(page, DESTINATION_REFUSED, text, IDC_DIRECTORY);
}

// What the box held when "Next" was pressed, with room to tell a text too
// long for the state's buffers.
static char typedDir[PATH_SIZE + 2];

// The part of the state a typed directory replaces, kept so that a refused
// one leaves the page as it was.
struct DestinationChoice {
    char browsePath[PATH_SIZE];
    char folderName[FOLDER_NAME_SIZE];
    int32_t selectedDrive;
    uint32_t freeKb;
    int32_t driveNotReady;
};
static DestinationChoice keptChoice;

static void keepChoice() {
    copyText(keptChoice.browsePath, setup.browsePath);
    copyText(keptChoice.folderName, setup.folderName);
    keptChoice.selectedDrive = setup.selectedDrive;
    keptChoice.freeKb = setup.freeKb;
    keptChoice.driveNotReady = setup.driveNotReady;
}

static void restoreChoice() {
    copyText(setup.browsePath, keptChoice.browsePath);
    copyText(setup.folderName, keptChoice.folderName);
    setup.selectedDrive = keptChoice.selectedDrive;
    setup.freeKb = keptChoice.freeKb;
    setup.driveNotReady = keptChoice.driveNotReady;
}

// A directory typed into the box, different from the one the page showed, is
// judged by the rules the browser's "OK" applies, on its own drive; taken, it
// becomes browsePath and folderName as an earlier installation's directory
// does, so that every later step works from it as if it had been browsed to.
// -1: nothing typed, or the typed directory is taken (then taken is set);
// else the handler's result, the page staying after a warning.
// The silent run hands in /D= as typed, with no page.
static int judgeTypedDirectory(HWND page, bool *taken) {
    const size_t length = textLength(typedDir);
    if (strcmp(typedDir, setup.installDir) == 0) return -1;
    if (length >= size_t(PATH_SIZE - 1)) {
        warn(page, PATH_TOO_LONG_TEXT);
        return 1;
    }
    switch (readTypedShape(typedDir)) {
    case TYPED_NOT_ABSOLUTE: warn(page, NOT_ABSOLUTE_TEXT); return 1;
    case TYPED_DRIVE_ROOT:
        formatOwnedFolderWarning(setup.messageText, sizeof setup.messageText, FOR_INSTALLATION, typedDir,
                                 {OWNED_DRIVE_ROOT, -1}, systemFolders());
        warn(page, setup.messageText);
        return 1;
    case TYPED_BAD_NAME: warn(page, INVALID_NAME_TEXT); return 1;
    case TYPED_NAME_TOO_LONG: warn(page, FOLDER_NAME_TOO_LONG_TEXT); return 1;
    case TYPED_ON_SHARE: warn(page, NOT_ON_DRIVE_TEXT); return 1;
    case TYPED_ON_DRIVE: break;
    }
    // A file where the directory or one of its parents would be: the name says
    // why, before the question whether the directory exists could be asked.
    static char file[PATH_SIZE];
    if (findFileInPath(typedDir, file, sizeof file)) {
        formatText(setup.messageText, FILE_IN_DIRECTORY_TEXT, file);
        warn(page, setup.messageText);
        return 1;
    }
    keepChoice();
    if (!splitInstallDir(typedDir, setup.browsePath, sizeof setup.browsePath, setup.folderName,
                         sizeof setup.folderName)) {
        warn(page, PATH_TOO_LONG_TEXT);
        return 1;
    }
    if (!selectDriveOf(typedDir)) {
        restoreChoice();
        formatText(setup.messageText, NO_SUCH_DRIVE_TEXT, typedDir[0]);
        warn(page, setup.messageText);
        return 1;
    }
    const int refused = refuseDestination(page, IDC_DIRECTORY);
    if (refused >= 0) restoreChoice();
    *taken = refused < 0;
    return refused;
}

static int takeTypedDirectory(HWND page, bool *taken) {
    GetDlgItemTextA(page, IDC_DIRECTORY, typedDir, sizeof typedDir);
    typedDir[sizeof typedDir - 1] = 0;
    return judgeTypedDirectory(page, taken);
}

// Installing elsewhere than an earlier installation that still exists leaves
// that one without its entry in the installed programs: "Next" says so once,
// and No keeps the page.
static bool goesOnBesideEarlierInstallation(HWND page, const char *destination) {
    if (!earlierInstallationElsewhere(destination)) return true;
    formatText(setup.messageText, ELSEWHERE_TEXT, setup.earlierDir, setup.earlierDir);
    return MessageBoxA(page, setup.messageText, "Question", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The folders above a typed installDir that do not exist yet are made first,
// one level at a time, each journaled before it is made: they are this run's
// as much as the directory. (A browsed directory's parents are the ones the
// browser listed, or the new-folder items walked into, which the question
// below covers.) With path given, only counts those that are missing.
static int makeParentFolders(char *path, bool make) {
    static size_t ends[MAX_PARENT_FOLDERS];
    const int count = parentFolderEnds(path, ends, MAX_PARENT_FOLDERS);
    int missing = 0;
    if (make) setup.madeParents = 0;
    for (int level = 0; level < count; ++level) {
        const char kept = path[ends[level]];
        path[ends[level]] = 0;
        if (!make) {
            missing += GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
        } else if (makeJournaledFolder(path, &setup.dirSecurity)) {
            ++setup.madeParents;
        }
        path[ends[level]] = kept;
    }
    return missing;
}

// The uninstall record names each folder the setup makes: no more parents
// are made than it can hold, which is refused before anything is made.
static const char TOO_MANY_PARENTS_TEXT[] =
    "Setup cannot make more than %d folders above the installation directory. "
    "Choose a directory below a folder that exists.";

// Whether the silent run's directory was typed (/D=): its parents are made with it.
static bool silentTyped;

static bool tooManyParents(HWND page, char *destination) {
    if (makeParentFolders(destination, false) <= RECORD_PARENT_LIMIT) return false;
    formatText(setup.messageText, TOO_MANY_PARENTS_TEXT, RECORD_PARENT_LIMIT);
    warn(page, setup.messageText);
    return true;
}

// The chosen installDir, with a typed one's parents first; true when this
// run made it (it did not exist).
static bool makeInstallDir(bool typed) {
    if (typed) makeParentFolders(setup.installDir, true);
    if (!makeJournaledFolder(setup.installDir, &setup.dirSecurity)) return false;
    setup.madeFolders |= MADE_INSTALL_DIR;
    return true;
}

bool chooseSilentDestination() {
    proposeDestination();
    if (!joinByLength(setup.installDir, setup.browsePath, setup.folderName)) setup.installDir[0] = 0;
    const char *why = setup.earlierDir[0] ? "the earlier installation" : "proposed";
    silentTyped = false;
    if (setup.options.destination[0]) {
        why = "option /D=";
        copyText(typedDir, setup.options.destination);
        if (judgeTypedDirectory(nullptr, &silentTyped) >= 0) return false;
    }
    if (refuseDestination(nullptr, 0) >= 0) return false;
    static char destination[PATH_SIZE];
    if (!joinByLength(destination, setup.browsePath, setup.folderName)) {
        warn(nullptr, PATH_TOO_LONG_TEXT);
        return false;
    }
    if (silentTyped && tooManyParents(nullptr, destination)) return false;
    if (earlierInstallationElsewhere(destination))
        logEvent("The earlier installation in %s stays where it is, no longer listed", setup.earlierDir);
    copyText(setup.browsePath, destination);
    copyText(setup.installDir, destination);
    logEvent("Destination: %s (%s)", setup.installDir, why);
    return true;
}

void makeChosenDestination() {
    setup.madeFolders &= ~MADE_INSTALL_DIR;
    // Nothing is made before the journal of the run is on the disk; without
    // one the copy's first row fails and the run is rolled back.
    if (!beginRunJournal()) logEvent("The journal of the run cannot be written");
    if (makeInstallDir(silentTyped)) {
        logEvent("Made the directory %s and %d folders above it", setup.installDir, int(setup.madeParents));
    } else {
        logEvent("The directory %s exists already (or cannot be made); the copy goes on into it", setup.installDir);
    }
    setup.changed = 1;
}

// An earlier installation of a newer version, its question in messageText.
// The same version installs again as a repair, without a question.
static bool newerVersionInstalled() {
    if (!setup.earlierDir[0] || compareVersions(setup.earlierVersion, PRODUCT_VERSION) <= 0) return false;
    formatText(setup.messageText, NEWER_VERSION_TEXT, setup.earlierVersion, setup.earlierDir, PRODUCT_VERSION);
    logEvent("%s", setup.messageText);
    return true;
}

bool refusedBeforeChange() {
    if (newerVersionInstalled()) {
        logEvent("Refused: a newer version is installed");
        return true;
    }
    if (listFilesInUse(setup.installDir, setup.messageText, sizeof setup.messageText)) {
        logEvent("Refused: %s", setup.messageText);
        return true;
    }
    return false;
}

// The files the run would replace in dir must be free before anything
// changes: while one is in use the question names them, and Retry looks
// again. False (Cancel): the page stays.
static bool filesFreeOnPage(HWND page, const char *dir) {
    while (listFilesInUse(dir, setup.messageText, sizeof setup.messageText)) {
        if (MessageBoxA(page, setup.messageText, "Setup", MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY) {
            logEvent("Files in use: the user chose Cancel");
            return false;
        }
    }
    return true;
}

// A newer version's question is asked once: Yes holds for the rest of the run.
static bool olderVersionAccepted;

static LRESULT onNext(HWND page) {
    bool typedTaken = false;
    const int typed = takeTypedDirectory(page, &typedTaken);
    if (typed >= 0) return typed;
    const int refused = refuseDestination(page, IDC_DIRECTORY);
    if (refused >= 0) return refused;
    // The directory the checks below ask about; nothing changes the two
    // pieces while their questions are up.
    static char destination[PATH_SIZE];
    const bool joined = joinByLength(destination, setup.browsePath, setup.folderName);
    if (joined && !goesOnBesideEarlierInstallation(page, destination)) return 1;
    if (joined && typedTaken && tooManyParents(page, destination)) return 1;
    if (!olderVersionAccepted && newerVersionInstalled()) {
        // No, the default, ends the run: nothing has changed.
        if (MessageBoxA(page, setup.messageText, "Question", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
            logEvent("The user kept the newer version");
            EndDialog(page, 0);
            armStep(STEP_CANCELLED, STEP_PERIOD_MS);
            return 0;
        }
        olderVersionAccepted = true;
    }
    if (joined && !filesFreeOnPage(page, destination)) return 1;
    // From here on browsePath is the installation directory itself; a path
    // that would not fit is refused and the page stays as it was.
    if (!joined) {
        MessageBeep(SIMPLE_BEEP);
        return 1;
    }
    copyText(setup.browsePath, destination);
    copyText(setup.installDir, destination);
    const char *why = setup.earlierDir[0] && lstrcmpiA(setup.installDir, setup.earlierDir) == 0
                          ? "the earlier installation"
                          : "proposed or browsed";
    if (typedTaken) why = lstrcmpiA(typedDir, setup.options.destination) == 0 ? "option /D=" : "typed";
    logEvent("Destination: %s (%s)", setup.installDir, why);
    EndDialog(page, 0);
    setup.madeFolders &= ~MADE_INSTALL_DIR;
    // Nothing is made before the journal of the run is on the disk.
    if (!beginRunJournal()) {
        armStep(STEP_FAILED, STEP_PERIOD_MS);
        return 0;
    }
    // The page has already ended and is hidden; the question is owned by it
    // all the same, and no step is armed while it is open.
    if (!makeInstallDir(typedTaken) && MessageBoxA(page, EXISTS_TEXT, nullptr, MB_YESNO | MB_ICONQUESTION) == IDNO) {
        // The cancel's roll-back removes the parents this run made.
        armStep(STEP_CANCELLED, STEP_PERIOD_MS);
        return 0;
    }
    setup.changed = 1;
    armStep(STEP_COPY, STEP_PERIOD_MS);
    return 1;
}

LRESULT onDestinationButton(HWND page, WORD id, WORD, LPARAM) {
    if (!takesClick(page)) return 1;
    if (id == IDOK) return onNext(page);
    askToCancelPage(page, CANCEL_SETUP);
    return 1;
}

LRESULT onDestinationBrowse(HWND page, WORD, WORD, LPARAM) {
    if (!takesClick(page)) return 0;
    DialogBoxParamA(setup.instance, "IDD_BROWSE", page, folderBrowserDialogProc, 0);
    // The browser undoes nothing on Cancel: the edit shows its last state.
    showInstallDir(page);
    return 0;
}
