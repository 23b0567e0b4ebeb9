// The page frame's picture and brush, made once when the agreement page opens.
#pragma once
#include <windows.h>

void createPageFrame();

// A page's Cancel: the pending step is killed before the question, so that no
// step fires inside the message box's loop; Yes ends the page and arms
// STEP_CANCELLED, No leaves the page up with nothing armed.
void askToCancelPage(HWND page, const char *question, const char *caption);
