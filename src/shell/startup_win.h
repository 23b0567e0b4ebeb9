// Start-up before the main window: the error mode, the code page's lead
// bytes and the source directory with its medium checked.
#pragma once
#include <windows.h>

// Sets sourceDir from the argument string. False when the setup must end at
// once; the user has then been told why in a message box.
bool prepareSourceDir(const char *arguments);

// A box of the setup's own before or outside its pages: captioned "Setup",
// with OK and icon, owned by no window. The system's answer (0: no box).
int showSetupBox(const char *text, UINT icon);
// The box unless the run is silent; a box that could not be shown is logged.
void tellUserInBox(const char *text, UINT icon);
