// The cancel question: one sequence for each page's "Cancel" and for the copy
// step's cancellation, each page asking in its own words.
#pragma once
#include <windows.h>

enum CancelQuestion {
    CANCEL_SETUP,          // agreement and destination pages
    CANCEL_AND_REMOVE,     // copy step: Yes removes the files placed so far
    CANCEL_SHORTCUTS,      // shortcut page
    CANCEL_QUESTION_COUNT,
};

// Asks the question, owned by page. The pending step is killed before the
// question, so that no step fires inside the message box's loop. Yes:
// removeWhatWasMade runs (when given), the page ends and STEP_CANCELLED is
// armed; the result is true. No: the page stays with nothing armed, and the
// caller arms what goes on; the result is false.
bool askToCancelPage(HWND page, CancelQuestion question, void (*removeWhatWasMade)() = nullptr);
