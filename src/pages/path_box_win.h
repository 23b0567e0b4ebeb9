// The boxes and path lines that show a folder: their text is scrolled so
// that the end of a long path, its last folders, is what shows.
#pragma once
#include <windows.h>

// Sets the text of dialog's edit editId and puts the caret at its end,
// scrolled into view.
void showPathAtEnd(HWND dialog, int editId, const char *path);
