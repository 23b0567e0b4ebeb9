// The removal: what gatherTargets chose, then the recorded folders, the
// entries, and last the uninstaller's own file and the installation folder.
// Windows side.
#pragma once
#include <windows.h>

#include "uninstaller/uninstaller_win.h"

// Everything the installation placed and made, all of it or nothing: the
// files are tried first, and while any is in use nothing is removed (quietly
// at once, otherwise after the files-in-use question is answered Cancel).
// Returns the exit code of uninstall_plan.h.
int removeInstallation(Mode mode, bool quiet);
// The entry names a folder that no longer exists: asked once (quietly not
// at all), only the entries go.
int offerToForget(bool quiet);
