// The names the last page links and registers are files the copy places:
// the shortcut targets and the registered programs against the manifest.
#include <gtest/gtest.h>

#include <strings.h>

#include "install/manifest.h"
#include "install/registration.h"
#include "pages/shortcut_page.h"

TEST(InstalledNames, ShortcutTargetsAndRegisteredProgramsAreManifestRows) {
    struct Case {
        const char *what, *name;
        int row;
    } cases[] = {
        {"the Quelt shortcut", shortcutRows[0].target, 16},
        {"the Uninstall shortcut", shortcutRows[1].target, 19},
        {"the Readme shortcut", shortcutRows[2].target, 18},
        {"the uninstall command", UNINSTALLER_NAME, 19},
        {"the application path", MAIN_PROGRAM_NAME, 16},
    };
    for (const Case &c : cases) {
        // The file system compares names without regard to case ("Notes.wri", "QUELT.EXE").
        EXPECT_EQ(strcasecmp(c.name, destinationPath[c.row]), 0)
            << c.what << " names " << c.name << ", row " << c.row << " places " << destinationPath[c.row];
    }
}
