// The agreement page: the licence text, "I Agree" and "Cancel".
#include <windows.h>

#include "shell/cancel_question_win.h"
#include "pages/page_frame_win.h"
#include "res/resource.h"
#include "shell/handlers.h"
#include "shell/message_maps.h"
#include "state/setup_state.h"

INT_PTR showAgreementPage(HWND owner) {
    DialogBoxParamA(setup.instance, "IDD_AGREEMENT", owner, agreementDialogProc, 0);
    return 0;
}

LRESULT initAgreementPage(HWND page, UINT, WPARAM, LPARAM) {
    // The agreement page is always the first page, so it makes the frame
    // objects that the later pages use.
    createPageFrame();
    // The build refuses a licence that does not fit (res/resource.h).
    static char agreementText[AGREEMENT_TEXT_SIZE];
    LoadStringA(setup.instance, IDS_AGREEMENT, agreementText, sizeof agreementText);
    SetDlgItemTextA(page, IDC_AGREEMENT_TEXT, agreementText);
    SetFocus(GetDlgItem(page, IDOK));
    return 1;
}

LRESULT onAgreementButton(HWND page, WORD id, WORD, LPARAM) {
    if (!takesClick(page)) return 1;
    if (id == IDOK) {
        EndDialog(page, 0);
        armStep(STEP_DESTINATION, STEP_PERIOD_MS);
        return 1;
    }
    askToCancelPage(page, CANCEL_SETUP);
    return 1;
}
