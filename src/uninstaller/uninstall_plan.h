// The uninstaller's rules: its command line, which installation it may touch,
// which names are the product's, its texts, closing message and exit codes.
// The texts take the product's name from its description. Portable.
#pragma once
#include <cstddef>
#include <cstdint>

#include "install/manifest.h"
#include "install/registration.h"
#include "state/owned_folder.h"
#include "product_name.h"

inline constexpr char REMOVE_QUESTION[] = "Remove " DESCRIBED_NAME " and all of its components?";
inline constexpr char REMOVE_CAPTION[] = "Remove " DESCRIBED_NAME;
inline constexpr char REMOVED_TEXT[] = DESCRIBED_NAME " was removed.";
inline constexpr char NOT_REMOVED_HEADING[] = "These parts of " DESCRIBED_NAME " could not be removed:";
inline constexpr char NOT_INSTALLED_TEXT[] = DESCRIBED_NAME " is not installed on this computer.";
// Notes added to a line of the closing message.
inline constexpr char KEPT_FOLDER_NOTE[] = " (it holds files that " DESCRIBED_NAME " did not install)";
inline constexpr char KEPT_PARTS_NOTE[] = " (it holds the parts named above)";
inline constexpr char CHANGED_NOTE[] = " (kept: changed since it was installed)";
inline constexpr char LINK_NOTE[] = " (kept: a link, not followed)";
inline constexpr char AT_RESTART_NOTE[] = " (removed at the next restart)";
// The shortcut folder the entry names cannot be the product's: its links are not looked at.
inline constexpr char REFUSED_FOLDER_NOTE[] = " (kept: not a folder of " DESCRIBED_NAME "'s links)";
// A folder or file of the record that no rule lets the uninstaller remove.
inline constexpr char REFUSED_PART_NOTE[] = " (kept: not a place " DESCRIBED_NAME " may remove)";
// Without a whole record of what was installed, nothing can be proved to be the product's.
inline constexpr char NO_RECORD_NOTE[] = " (kept: the record of what was installed is missing or damaged)";
// The registered folder is not one this uninstaller can prove to be the product's.
inline constexpr char REFUSED_TEXT[] =
    "The list of installed programs names a folder for " DESCRIBED_NAME " that cannot be an installation of "
    DESCRIBED_NAME ", so nothing was removed:\n";
// Started from another folder than the installation the registry names.
inline constexpr char ELSEWHERE_TEXT[] =
    "This uninstaller does not belong to the installation of " DESCRIBED_NAME ", so nothing was removed. "
    "Start the uninstaller in the installation's folder:\n";
// The registered folder is gone: only the entry in the list can go.
inline constexpr char MISSING_TEXT[] = "The folder of " DESCRIBED_NAME " no longer exists:\n";
inline constexpr char MISSING_QUESTION[] = "\n\nRemove " DESCRIBED_NAME " from the list of installed programs?";
// Before anything is removed, every file must be free.
inline constexpr char IN_USE_TEXT[] =
    DESCRIBED_NAME " cannot be removed while its files are in use. Close " DESCRIBED_NAME
    " and every program that uses these files, then choose Retry:";

// The exit codes of a quiet run (/S); without /S the uninstaller ends with 0.
enum UninstallExit {
    EXIT_REMOVED = 0,        // nothing of the product is left (its own file may wait for the restart)
    EXIT_NOT_INSTALLED = 1,  // no uninstall entry, or its folder is gone (the entry is then removed)
    EXIT_REFUSED = 2,        // the entry names no provable installation, or this is not its uninstaller
    EXIT_PARTS_LEFT = 3,     // some parts stay; they are named in the message, the entry stays
    EXIT_CANCELLED = 4,      // files were in use and the removal was cancelled; nothing was removed
};

struct UninstallOptions {
    bool quiet;         // /S: no window
    bool finishing;     // /W:HANDLE: this is the temporary copy
    uint32_t waitFor;   // the inherited handle of the first process, to wait on
};

// Reads the words "/S" and "/W:NUMBER" (either case, "-" for "/"), quoted or
// not, anywhere in the line; other words are ignored. False only when a /W
// word carries no number.
bool parseUninstallCommand(const char *commandLine, UninstallOptions &options);
// A directory the uninstaller may remove an installation from. registered is
// the value read from the registry, canonical the platform's full path of it,
// shortForm its short form ("" where it has none). Accepted: registered is an
// absolute directory (state/absolute_dir.h) and equal to its canonical form
// (so no ".", "..", prefix or closing "\" disguises it), and it passes the
// rule the setup chose it by (state/owned_folder.h) in both spellings.
bool isProvableInstallDir(const char *registered, const char *canonical, const char *shortForm,
                          const SystemFolderList &systemFolders);

// A file of this bare name in the folder slot (-1 the installation directory,
// else a subfolder slot) is a name of the product there: a row's file, a
// subfolder, or a spare file of a row of that folder.
bool isProductName(const char *name, int slot);

// The closing message: REMOVED_TEXT when nothing is listed, otherwise
// NOT_REMOVED_HEADING; addNotRemoved adds one line to it, with a note (cut
// cleanly with "..." when the message is full, as the copy step's list does).
void startRemovalReport(char *dest, size_t size);
void addNotRemoved(char *dest, size_t size, const char *what, const char *note = "");
bool reportIsClean(const char *report);

