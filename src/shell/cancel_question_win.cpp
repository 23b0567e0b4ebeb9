// The cancel question: the texts of every page's question, and the one
// sequence of kill, ask, end and arm that they share.
#include "shell/cancel_question_win.h"

#include "state/setup_state.h"

struct CancelQuestionText {
    const char *text;
    const char *caption;
};

// In the order of CancelQuestion.
static const CancelQuestionText cancelQuestionTexts[] = {
    {"Are you sure you want to cancel the setup?", "Question"},
    {"Are you sure you want to cancel the setup?\nAll installed files will be removed.", "Question"},
    // Yes takes the installed files back, as on the copy page.
    {"Cancel creating the shortcuts?\nAll installed files will be removed.", "Confirmation"},
};
static_assert(sizeof cancelQuestionTexts / sizeof cancelQuestionTexts[0] == CANCEL_QUESTION_COUNT,
              "one text per question");

bool askToCancelPage(HWND page, CancelQuestion question, void (*removeWhatWasMade)()) {
    const CancelQuestionText &asked = cancelQuestionTexts[question];
    killCurrentStep();
    if (MessageBoxA(page, asked.text, asked.caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    if (removeWhatWasMade) removeWhatWasMade();
    EndDialog(page, 0);
    armStep(STEP_CANCELLED, STEP_PERIOD_MS);
    return true;
}
