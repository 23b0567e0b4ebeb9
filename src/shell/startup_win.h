// Start-up before the main window: the error mode, the code page's lead
// bytes and the source directory with its medium checked.
#pragma once

// Sets sourceDir from the argument string. False when the setup must end at
// once; the user has then been told why in a message box.
bool prepareSourceDir(const char *arguments);
