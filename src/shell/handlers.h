// Every handler that the message and command tables name, grouped by the
// component that implements it.
#pragma once
#include <windows.h>

// main window (shell/main_window_win.cpp, step_sequencer_win.cpp, backdrop_win.cpp)
LRESULT onMainWindowCreate(HWND window, UINT message, WPARAM first, LPARAM second);
LRESULT onMainWindowDestroy(HWND window, UINT message, WPARAM first, LPARAM second);
LRESULT onStepTimer(HWND window, UINT message, WPARAM first, LPARAM second);
LRESULT onMainWindowPaint(HWND window, UINT message, WPARAM first, LPARAM second);
LRESULT onSetupDeactivated(HWND window, UINT message, WPARAM first, LPARAM second);
LRESULT onTakeFrontBack(HWND window, UINT message, WPARAM first, LPARAM second);
// Posted to the main window when the setup lost the foreground while a message is up.
constexpr UINT TAKE_FRONT_BACK = WM_APP + 1;
LRESULT onExitCommand(HWND window, WORD id, WORD code, LPARAM control);

// page frame (pages/page_frame_win.cpp)
LRESULT paintPageFrame(HWND page, UINT message, WPARAM first, LPARAM second);
LRESULT colorPageControl(HWND page, UINT message, WPARAM first, LPARAM second);

// agreement page (pages/agreement_page_win.cpp)
LRESULT initAgreementPage(HWND page, UINT message, WPARAM first, LPARAM second);
LRESULT onAgreementButton(HWND page, WORD id, WORD code, LPARAM control);

// destination page (pages/destination_page_win.cpp)
LRESULT initDestinationPage(HWND page, UINT message, WPARAM first, LPARAM second);
LRESULT onDestinationButton(HWND page, WORD id, WORD code, LPARAM control);
LRESULT onDestinationBrowse(HWND page, WORD id, WORD code, LPARAM control);

// folder list (pages/folder_list_win.cpp)
LRESULT onFolderListNotify(HWND dialog, UINT message, WPARAM first, LPARAM second);
LRESULT onStartMenuListNotify(HWND dialog, UINT message, WPARAM first, LPARAM second);

// folder browser (pages/folder_browser_win.cpp)
LRESULT initFolderBrowser(HWND dialog, UINT message, WPARAM first, LPARAM second);
LRESULT onFolderBrowserButton(HWND dialog, WORD id, WORD code, LPARAM control);
LRESULT onFolderNameEdited(HWND dialog, WORD id, WORD code, LPARAM control);
LRESULT onDriveSelected(HWND dialog, WORD id, WORD code, LPARAM control);

// shortcut page and Start Menu browser (pages/shortcut_page_win.cpp)
LRESULT initShortcutPage(HWND page, UINT message, WPARAM first, LPARAM second);
LRESULT onShortcutButton(HWND page, WORD id, WORD code, LPARAM control);
LRESULT onShortcutBrowse(HWND page, WORD id, WORD code, LPARAM control);
LRESULT initStartMenuBrowser(HWND dialog, UINT message, WPARAM first, LPARAM second);
LRESULT onStartMenuBrowserButton(HWND dialog, WORD id, WORD code, LPARAM control);

// copy page (pages/copy_page_win.cpp)
LRESULT initCopyPage(HWND page, UINT message, WPARAM first, LPARAM second);
LRESULT onCopyCancel(HWND page, WORD id, WORD code, LPARAM control);

// The page openers that the step sequencer and the copy step call; each runs
// its page modally and returns 0 when the page has ended.
INT_PTR showAgreementPage(HWND owner);
INT_PTR showDestinationPage(HWND owner);
INT_PTR showCopyPage(HWND owner);
INT_PTR showShortcutPage(HWND owner);

// The copy step's tick.
void copyNextFile();

// The silent run's use of the pages' rules (shell/run_options_win.cpp).
// The destination as the page would propose it, or /D= judged as a typed
// directory: installDir is set; false (logged) when the rules refuse it.
bool chooseSilentDestination();
// Makes the chosen installDir (and a typed one's parents); the run has changed the machine from here on.
void makeChosenDestination();
// Before anything changes: a newer version installed, or files of the
// chosen installDir in use. True (logged) when the silent run must refuse.
bool refusedBeforeChange();
// The Start Menu's programs folder into programsDir, as the shortcut page proposes it.
void chooseSystemProgramsFolder();
// The shortcut folder as "Finnish" judges it: /G= (a name in programsDir or
// a whole path) as a typed folder, else the proposed one. 1: programsDir is
// the shortcut folder itself now; 0: it cannot be named (Finnish warns);
// -1: refused (logged).
int takeGroupOption();
// "Finnish": the shortcut folder, the registry, the links and the commit; named
// as for takeGroupOption; typed: the folder was given as it is (typed, or on
// the command line), so it may be a link. Arms STEP_DONE.
void finishInstallation(bool named, bool typed);
