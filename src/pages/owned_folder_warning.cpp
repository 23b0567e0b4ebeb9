// The owned-folder rule's warnings, one table per use.
#include "pages/owned_folder_warning.h"

#include "state/text.h"

namespace {

// The texts of one use: a drive root (%s the folder, %s the root again), a
// system folder itself (the folder, its kind), the StartUp folder itself
// (the folder), a folder above one (the folder, the kind, the system folder)
// and a folder in StartUp (the folder, the StartUp folder).
struct OwnedTexts {
    const char *root, *system, *startup, *above, *inStartup;
};

const OwnedTexts installationTexts = {
    "%s is the root of a drive. " DESCRIBED_NAME " is installed only into a folder of its own, which its "
    "uninstaller can remove again, such as %s" DESCRIBED_NAME ". Choose another directory.",
    "%s is the %s folder. " DESCRIBED_NAME " is installed only into a folder of its own, which its uninstaller can "
    "remove again. Choose another directory.",
    "%s is the StartUp folder, whose programs start at every log-on. Choose another directory.",
    "%s holds the %s folder %s. " DESCRIBED_NAME " is installed only into a folder of its own, which its "
    "uninstaller can remove again. Choose another directory.",
    "%s lies in the StartUp folder %s, which holds what starts at every log-on: it is no place for the program "
    "files of " DESCRIBED_NAME ". Choose another directory.",
};

const OwnedTexts shortcutTexts = {
    "%s is the root of a drive. The shortcuts go into a folder from which " DESCRIBED_NAME "'s uninstaller can "
    "remove them again, such as %s" DESCRIBED_NAME ". Choose another folder.",
    "%s is the %s folder. The shortcuts go into a folder from which " DESCRIBED_NAME "'s uninstaller can remove "
    "them again. Choose another folder.",
    "%s is the StartUp folder: " DESCRIBED_NAME ", its notes and its uninstaller would start at every log-on. "
    "Choose another folder.",
    "%s holds the %s folder %s. The shortcuts go into a folder from which " DESCRIBED_NAME "'s uninstaller can "
    "remove them again. Choose another folder.",
    "%s lies in the StartUp folder %s, which holds what starts at every log-on: it is no place for the "
    "shortcuts of " DESCRIBED_NAME ". Choose another folder.",
};

// The rule names no folder for a verdict that is not about one: the
// caller's own warnings cover a folder that is no absolute directory.
constexpr char NOT_ON_DRIVE_FALLBACK[] = "%s is no folder on a drive. Choose another folder.";

}  // namespace

bool formatOwnedFolderWarning(char *dest, size_t size, OwnedUse use, const char *dir, const OwnedJudgement &judged,
                              const SystemFolderList &list) {
    if (!dest || size == 0) return false;
    dest[0] = 0;
    const OwnedTexts &texts = use == FOR_SHORTCUTS ? shortcutTexts : installationTexts;
    const char *folder = dir ? dir : "";
    const bool named = judged.folder >= 0 && judged.folder < list.count;
    const SystemFolder *system = named ? &list.folders[judged.folder] : nullptr;
    switch (judged.verdict) {
    case OWNED_OK: return false;
    case OWNED_DRIVE_ROOT: formatTextTo(dest, size, texts.root, folder, folder); return true;
    case OWNED_SYSTEM_FOLDER:
    case OWNED_ABOVE_SYSTEM:
    case OWNED_IN_STARTUP:
        if (!system) break;
        if (judged.verdict == OWNED_IN_STARTUP)
            formatTextTo(dest, size, texts.inStartup, folder, system->path);
        else if (judged.verdict == OWNED_ABOVE_SYSTEM)
            formatTextTo(dest, size, texts.above, folder, systemFolderKindName(system->kind), system->path);
        else if (system->kind == SYSTEM_STARTUP)
            formatTextTo(dest, size, texts.startup, folder);
        else
            formatTextTo(dest, size, texts.system, folder, systemFolderKindName(system->kind));
        return true;
    case OWNED_NOT_ON_DRIVE: break;
    }
    formatTextTo(dest, size, NOT_ON_DRIVE_FALLBACK, folder);
    return true;
}
