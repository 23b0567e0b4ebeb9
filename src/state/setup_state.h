// The one process-wide record of the setup. Starts zeroed, is never freed.
// Windows side: the record holds platform handles.
#pragma once
#include <windows.h>

#include <cstdint>

#include "state/constants.h"
#include "state/progress_count.h"
#include "state/setup_options.h"

// The progress bar: its portable arithmetic and the drawing objects held
// from the first copied row to the last.
struct ProgressBar {
    ProgressCount count;
    RECT fillRect;
    HDC barDc;
    HBRUSH barBrush;
    HGDIOBJ previousBrush;
};

struct SetupState {
    // start-up and main window
    HINSTANCE instance;
    HWND mainWindow;
    char className[CLASS_NAME_SIZE];
    char sourceDir[PATH_SIZE];
    int32_t screenWidth;
    int32_t screenHeight;
    UINT_PTR currentTimer;
    int32_t closing;  // a closing message is up or was shown: no further step happens
    int32_t shellFolderOpened;  // "Finnish" handed the shortcut folder to the shell: its window may come to the front

    // options, the run's ending and its exit code
    SetupOptions options;
    int32_t silent;        // /S: no window, no message; every question takes its default
    int32_t changed;       // the run has changed the machine (its directory is made)
    int32_t committed;     // the run is complete: nothing is left to roll back
    int32_t partFailed;    // "Finnish" could not write a link or a registry value
    int32_t exitCodeSet;   // exitCode is decided (a refusal decides it before the ending)
    int32_t exitCode;      // ExitCode (state/exit_codes.h)
    int32_t rollBackAfterLoop;  // the main window went during the run: roll back once no copy job runs

    // backdrop
    HGLOBAL backdropHeaderBlock;  // header and 256 colour-table entries, movable memory
    HPALETTE backdropPalette;
    HBITMAP backdropBitmap;
    uint8_t *backdropBits;
    HFONT titleFont;
    int32_t titlePending;

    // page frame
    HBITMAP pageBitmap;
    BITMAP pageBitmapInfo;
    HBRUSH pageBrush;

    // destination page, drive table and folder browser
    char driveRoots[DRIVE_TABLE_SIZE][DRIVE_ROOT_SIZE];
    int32_t driveCount;
    int32_t selectedDrive;
    uint32_t freeKb;
    char browsePath[PATH_SIZE];
    char folderName[FOLDER_NAME_SIZE];
    char installDir[PATH_SIZE];
    SECURITY_ATTRIBUTES dirSecurity;
    int32_t folderIcon;
    int32_t upIcon;
    int32_t newFolderIcon;
    HWND folderNameEdit;
    HWND folderBrowserList;
    HWND driveBox;
    int32_t folderNameGuard;
    int32_t driveNotReady;  // the selected drive's free-space query failed
    uint32_t madeFolders;   // MADE_* bits: the folders this run created
    int32_t madeParents;    // how many folders above installDir this run created (a typed path's parents)
    char earlierDir[PATH_SIZE];  // the directory of an earlier installation that exists; empty if none
    char earlierVersion[VERSION_TEXT_SIZE];  // its uninstall entry's "DisplayVersion"; empty if none
    WNDPROC folderListProc;      // the list views' own procedure, beneath the one that asks for Enter

    // shortcut page
    uint32_t windowsVersion;
    char programsDir[PATH_SIZE];
    char shortcutDir[PATH_SIZE];
    char targetPath[PATH_SIZE];
    HWND startMenuList;
    int32_t startMenuLimit;  // the browser climbs no higher than this length

    // copy page
    HWND copyPage;
    HWND progressStatic;
    int32_t copyIndex;
    int32_t copyBusy;
    int32_t cancelRequested;
    char copyLine[COPY_LINE_SIZE];
    char copyFrom[COPY_PATH_SIZE];
    char copyTo[COPY_PATH_SIZE];
    char copyTemporary[COPY_PATH_SIZE];  // the row's bytes before they are checked
    char payloadFolder[COPY_PATH_SIZE];  // the setup's own folder for payload files; empty until made
    uint32_t spareNonce;                 // the run's nonce in spare file names, drawn afresh on a collision
    int32_t rowBackupNonce[COPY_ROWS];   // the nonce of the row's backup name; -1: the row has no backup
    uint8_t rowPlaced[COPY_ROWS];        // 1 once this run has given the row's file its name
    ProgressBar progressBar;

    // scratch for formatted texts
    char messageText[MESSAGE_TEXT_SIZE];
};

extern SetupState setup;

// Arms a step on the main window and keeps its timer in currentTimer; a step
// still pending is killed first.
void armStep(unsigned step, unsigned periodMs);
// Kills the step timer armed last.
void killCurrentStep();
