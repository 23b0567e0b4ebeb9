// The sample product's uninstaller: its command line, which installation it
// may touch, what it removes in which order, its texts and exit codes. Portable.
#pragma once
#include <cstddef>
#include <cstdint>

#include "install/manifest.h"
#include "install/registration.h"
#include "install/shortcut_table.h"
#include "state/owned_folder.h"

inline constexpr char REMOVE_QUESTION[] = "Remove Quelt and all of its components?";
inline constexpr char REMOVE_CAPTION[] = "Remove Quelt";
inline constexpr char REMOVED_TEXT[] = "Quelt was removed.";
inline constexpr char NOT_REMOVED_HEADING[] = "These parts of Quelt could not be removed:";
inline constexpr char NOT_INSTALLED_TEXT[] = "Quelt is not installed on this computer.";
// Notes added to a line of the closing message.
inline constexpr char KEPT_FOLDER_NOTE[] = " (it holds files that Quelt did not install)";
inline constexpr char KEPT_PARTS_NOTE[] = " (it holds the parts named above)";
inline constexpr char CHANGED_NOTE[] = " (kept: changed since it was installed)";
inline constexpr char LINK_NOTE[] = " (kept: a link, not followed)";
inline constexpr char AT_RESTART_NOTE[] = " (removed at the next restart)";
// The shortcut folder the entry names cannot be Quelt's: its links are not looked at.
inline constexpr char REFUSED_FOLDER_NOTE[] = " (kept: not a folder of Quelt's links)";
// The registered folder is not one this uninstaller can prove to be Quelt's.
inline constexpr char REFUSED_TEXT[] =
    "The list of installed programs names a folder for Quelt that cannot be an installation of Quelt, "
    "so nothing was removed:\n";
// Started from another folder than the installation the registry names.
inline constexpr char ELSEWHERE_TEXT[] =
    "This uninstaller does not belong to the installation of Quelt, so nothing was removed. "
    "Start the uninstaller in the installation's folder:\n";
// The registered folder is gone: only the entry in the list can go.
inline constexpr char MISSING_TEXT[] = "The folder of Quelt no longer exists:\n";
inline constexpr char MISSING_QUESTION[] = "\n\nRemove Quelt from the list of installed programs?";
// Before anything is removed, every file must be free.
inline constexpr char IN_USE_TEXT[] =
    "Quelt cannot be removed while its files are in use. Close Quelt and every program that uses these "
    "files, then choose Retry:";

// The exit codes of a quiet run (/S); without /S the uninstaller ends with 0.
enum UninstallExit {
    EXIT_REMOVED = 0,        // nothing of the product is left (its own file may wait for the restart)
    EXIT_NOT_INSTALLED = 1,  // no uninstall entry, or its folder is gone (the entry is then removed)
    EXIT_REFUSED = 2,        // the entry names no provable installation, or this is not its uninstaller
    EXIT_PARTS_LEFT = 3,     // some parts stay; they are named in the message, the entry stays
    EXIT_CANCELLED = 4,      // files were in use and the removal was cancelled; nothing was removed
};

// The copy of the uninstaller that finishes the removal: a folder made new in
// the temporary directory, "removeapp.PID.N", holding only "removeapp-PID.exe".
inline constexpr char TEMP_FOLDER_PREFIX[] = "removeapp.";
inline constexpr char TEMP_COPY_PREFIX[] = "removeapp-";

struct UninstallOptions {
    bool quiet;         // /S: no window
    bool finishing;     // /W:HANDLE: this is the temporary copy
    uint32_t waitFor;   // the inherited handle of the first process, to wait on
};

// Reads the words "/S" and "/W:NUMBER" (either case, "-" for "/"), quoted or
// not, anywhere in the line; other words are ignored. False only when a /W
// word carries no number.
bool parseUninstallCommand(const char *commandLine, UninstallOptions &options);
// The command line of the temporary copy: its quoted path, /W:handle and /S
// when quiet. False, dest emptied, when it does not fit.
bool buildFinishCommand(char *dest, size_t size, const char *copyPath, uint32_t handle, bool quiet);
// The temporary copy's folder: tempDir (with or without its closing "\"),
// then "removeapp.PID.ATTEMPT"; and the copy's path in that folder.
bool buildTempFolderPath(char *dest, size_t size, const char *tempDir, unsigned long processId, unsigned attempt);
bool buildTempCopyPath(char *dest, size_t size, const char *folder, unsigned long processId);

// A directory the uninstaller may remove an installation from. registered is
// the value read from the registry, canonical the platform's full path of it,
// shortForm its short form ("" where it has none). Accepted: registered is an
// absolute directory (state/absolute_dir.h) and equal to its canonical form
// (so no ".", "..", prefix or closing "\" disguises it), and it passes the
// rule the setup chose it by (state/owned_folder.h) in both spellings.
bool isProvableInstallDir(const char *registered, const char *canonical, const char *shortForm,
                          const SystemFolderList &systemFolders);

// What the setup recorded in the uninstall entry about the folders it made
// (install/registration_details.h); only those are removed, and only empty.
struct MadeFolders {
    uint32_t bits;    // MADE_* of state/constants.h
    int parents;      // folders above the installation directory
};

// The removal, in order: the 24 manifest files, the three links, the two
// subfolders, the installation directory, the parents the setup made, the
// shortcut folder. A folder comes after everything inside it.
enum RemovalKind { REMOVE_FILE, REMOVE_LINK, REMOVE_FOLDER };
constexpr int MAX_MADE_PARENTS = 16;
constexpr int FIRST_LINK_STEP = MANIFEST_ROWS;
constexpr int FIRST_FOLDER_STEP = FIRST_LINK_STEP + SHORTCUT_COUNT;
constexpr int INSTALL_DIR_STEP = FIRST_FOLDER_STEP + SUBFOLDER_COUNT;
constexpr int FIRST_PARENT_STEP = INSTALL_DIR_STEP + 1;
constexpr int SHORTCUT_DIR_STEP = FIRST_PARENT_STEP + MAX_MADE_PARENTS;
constexpr int REMOVAL_STEPS = SHORTCUT_DIR_STEP + 1;

// The path of one step and its kind. False (dest emptied) for a step outside
// the table, a folder the setup did not make, a parent that would be a drive
// root or a share, a link step without a shortcut folder, and a path that does
// not fit; the caller skips such a step. installDir and shortcutDir must have
// been accepted before.
bool removalStep(char *dest, size_t size, RemovalKind &kind, int step, const char *installDir,
                 const char *shortcutDir, const MadeFolders &made);
// The file step of the uninstaller's own file.
bool isOwnFileStep(int step);
// The subfolder of a spare file's row ("" for the installation directory itself).
const char *rowFolder(int row);
// A file of this bare name in the folder slot (-1 the installation directory,
// else a subfolder slot) is a name of the product there: a row's file, a
// subfolder, or a spare file of a row of that folder.
bool isProductName(const char *name, int slot);
// A bare file name found in the folder slot that is a spare file an
// interrupted setup left there.
bool isLeftoverName(const char *name, int slot);

// The closing message: REMOVED_TEXT when nothing is listed, otherwise
// NOT_REMOVED_HEADING; addNotRemoved adds one line to it, with a note (cut
// cleanly with "..." when the message is full, as the copy step's list does).
void startRemovalReport(char *dest, size_t size);
void addNotRemoved(char *dest, size_t size, const char *what, const char *note = "");
bool reportIsClean(const char *report);

