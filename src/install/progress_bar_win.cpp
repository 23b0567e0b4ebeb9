// The progress bar drawn on the copy page's black-rectangle static: a blue
// fill from the left and the percentage in white, with one DC and one brush.
#include <windows.h>

#include "install/progress_bar.h"
#include "install/progress_bar_win.h"
#include "state/setup_state.h"
#include "state/text.h"

static constexpr COLORREF BAR_BLUE = 0x00FF0000;
static constexpr COLORREF PERCENT_WHITE = 0x00FFFFFF;

void initProgressBar(int32_t steps) {
    ProgressBar &bar = setup.progressBar;
    GetClientRect(setup.progressStatic, &bar.fillRect);
    startProgress(bar.count, bar.fillRect.right, steps);
    bar.fillRect = {0, PROGRESS_FILL_TOP, 0, PROGRESS_FILL_BOTTOM};
    bar.barDc = GetDC(setup.progressStatic);
    bar.barBrush = CreateSolidBrush(BAR_BLUE);
    bar.previousBrush = SelectObject(bar.barDc, bar.barBrush);
}

void advanceProgressBar() {
    ProgressBar &bar = setup.progressBar;
    const bool writesText = advanceProgress(bar.count);
    // The whole filled part is painted every time, so a bar that was covered
    // and repainted by the static itself is whole again after one advance.
    bar.fillRect.right = bar.count.fillRight;
    FillRect(bar.barDc, &bar.fillRect, bar.barBrush);
    if (!writesText) return;
    // The static repaints the unfilled part in its own colour, which erases
    // the last percentage there: it does so now, before the new one is
    // written, or it would erase that one too once the tick has returned.
    RECT unfilled = {bar.fillRect.right, PROGRESS_FILL_TOP, bar.count.barWidth, PROGRESS_FILL_BOTTOM};
    InvalidateRect(setup.progressStatic, &unfilled, TRUE);
    UpdateWindow(setup.progressStatic);
    SetBkMode(bar.barDc, TRANSPARENT);
    SetTextColor(bar.barDc, PERCENT_WHITE);
    const int length = int(textLength(bar.count.percentText));
    SIZE extent = {};
    GetTextExtentPoint32A(bar.barDc, bar.count.percentText, length, &extent);
    TextOutA(bar.barDc, percentTextLeft(bar.count.barWidth, extent.cx), 1, bar.count.percentText, length);
}

void releaseProgressBar() {
    ProgressBar &bar = setup.progressBar;
    if (bar.previousBrush) SelectObject(bar.barDc, bar.previousBrush);
    ReleaseDC(setup.progressStatic, bar.barDc);
    if (bar.barBrush) DeleteObject(bar.barBrush);
    // A second release finds nothing left to give back.
    bar.previousBrush = nullptr;
    bar.barBrush = nullptr;
    bar.barDc = nullptr;
}
