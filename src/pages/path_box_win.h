// The boxes and path lines that show a folder: their text is scrolled so
// that the end of a long path, its last folders, is what shows.
#pragma once
#include <windows.h>

// Sets the edit's text and puts the caret at its end, scrolled into view.
void showPathAtEnd(HWND edit, const char *path);
