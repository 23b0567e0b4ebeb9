// The uninstaller's rules: its command line, what it removes in which order,
// the name of its temporary copy and its closing message. Portable.
#pragma once
#include <cstddef>
#include <cstdint>

#include "install/manifest.h"
#include "install/registration.h"
#include "install/shortcut_table.h"

inline constexpr char REMOVE_QUESTION[] = "Remove " DESCRIBED_NAME " and all of its components?";
inline constexpr char REMOVE_CAPTION[] = "Remove " DESCRIBED_NAME;
inline constexpr char REMOVED_TEXT[] = DESCRIBED_NAME " was removed.";
inline constexpr char NOT_REMOVED_HEADING[] = "These parts of " DESCRIBED_NAME " could not be removed:";
// Added to a folder that stays because it holds what the installation did not place.
inline constexpr char KEPT_FOLDER_NOTE[] = " (it holds files that " DESCRIBED_NAME " did not install)";
inline constexpr char NOT_INSTALLED_TEXT[] = DESCRIBED_NAME " is not installed on this computer.";
// The copy of the uninstaller that finishes the removal from the temporary
// directory, named after the process that started it: "removeapp-PID.exe".
inline constexpr char TEMP_COPY_PREFIX[] = "removeapp-";

struct UninstallOptions {
    bool quiet;         // /S: no question, no message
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
// tempDir (with or without its closing "\") and the copy's name.
bool buildTempCopyPath(char *dest, size_t size, const char *tempDir, unsigned long processId);

// A directory the uninstaller may remove files from: absolute with a drive
// ("X:\..." below the root) or a network path ("\\server\share..."). An empty,
// relative or bare root directory read from the registry is refused.
bool isRemovableInstallDir(const char *installDir);

// The removal, in order: the 24 manifest files, the two subfolders, the
// installation directory, the three shortcuts, the shortcut folder. A folder
// comes after everything inside it.
enum RemovalKind { REMOVE_FILE, REMOVE_FOLDER };
constexpr int REMOVAL_STEPS = MANIFEST_ROWS + SUBFOLDER_COUNT + 1 + SHORTCUT_COUNT + 1;
constexpr int FIRST_SHORTCUT_STEP = MANIFEST_ROWS + SUBFOLDER_COUNT + 1;

// The path of one step and its kind. False (dest emptied) for a step outside
// the table, a step of the shortcuts when shortcutDir is not removable, and a
// path that does not fit; the caller skips such a step.
bool removalStep(char *dest, size_t size, RemovalKind &kind, int step, const char *installDir,
                 const char *shortcutDir);
// True for the step that removes the uninstaller's own file.
bool isOwnFileStep(int step);

// The closing message: REMOVED_TEXT when nothing is listed, otherwise
// NOT_REMOVED_HEADING; addNotRemoved adds one line to it (cut cleanly with
// "..." when the message is full, as the copy step's list does).
void startRemovalReport(char *dest, size_t size);
void addNotRemoved(char *dest, size_t size, const char *what);
