// The hand-over to the temporary copy: started with a question, the
// uninstaller copies itself into a folder made new in the temporary directory
// and lets the copy finish the removal, so that its own file can go with the
// rest. Windows side.
#pragma once
#include <windows.h>

// Copies this program into a new folder "removeapp.PID.N" of the temporary
// directory and starts the copy there with an inherited handle on this
// process to wait on; false (nothing left behind) when it cannot.
bool startTemporaryCopy();
// Whether this program is a temporary copy: "removeapp-PID.exe" in a folder
// "removeapp.PID.N" of the temporary directory; folder receives that folder.
// Only such a copy finishes a removal and leaves itself and its folder to the restart.
bool runsAsTemporaryCopy(char *folder, DWORD size);
// The folders of earlier copies that were ended before they had finished
// (killed, or the machine stopped): each goes, or waits for the restart
// where its file cannot go now. Only a folder of exactly a copy's name that
// is no link, whose processes have ended and that holds nothing but its
// copy's file (no link either) is taken; ownFolder (this copy's, or nullptr)
// stays.
void removeEndedCopies(const char *ownFolder);
