// The progress bar drawn on a real black-rectangle static under the platform:
// the filled width and the percentage read back by pixels after each advance.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "install/progress_bar_win.h"
#include "state/setup_state.h"

namespace {

constexpr COLORREF BLUE = RGB(0, 0, 255);
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr int CONTROL_HEIGHT = 20;
// The percentage is written from y = 1 in the default font; the row below
// the glyphs and inside the fill shows the fill alone.
constexpr int PROBE_ROW = 17;

// A visible popup holding one SS_BLACKRECT static of the given client width.
struct BarWindow {
    HWND parent;
    HWND bar;
};

BarWindow openBar(int width) {
    BarWindow window = {};
    window.parent = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 10, 10, width + 40, 60,
                                    nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    window.bar = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 20, 20, width, CONTROL_HEIGHT,
                                 window.parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(window.parent);
    return window;
}

// Lets the static repaint what the advance invalidated, as the copy page's
// modal loop does between ticks.
void pumpMessages(HWND bar) {
    UpdateWindow(bar);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

// Width of the blue run from the left edge on one row; -1 if a blue pixel
// appears after a gap (the fill is one rectangle from the left).
int blueWidth(HDC dc, int width, int row) {
    int run = 0;
    while (run < width && GetPixel(dc, run, row) == BLUE) ++run;
    for (int x = run; x < width; ++x)
        if (GetPixel(dc, x, row) == BLUE) return -1;
    return run;
}

int whitePixels(HDC dc, int left, int right) {
    int count = 0;
    for (int y = 0; y < CONTROL_HEIGHT; ++y)
        for (int x = left; x < right; ++x) count += GetPixel(dc, x, y) == WHITE;
    return count;
}

// Where the bar writes a percentage: centred, from y = 1, in the bar's default font.
struct TextSpan {
    int left, right;
};

TextSpan percentSpan(HDC dc, int width, int percent) {
    const std::string text = std::to_string(percent);
    SIZE extent = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    const int left = width / 2 - extent.cx / 2;
    return {left, left + extent.cx};
}

// Whether the pixels of the bar inside span are white exactly where the text
// alone, written as the bar writes it, is white: a white pixel more is a digit
// of an earlier percentage that was not painted over.
int strayOrMissingWhite(HDC probe, int width, const TextSpan &span, const char *text) {
    HDC reference = CreateCompatibleDC(probe);
    HBITMAP bitmap = CreateCompatibleBitmap(probe, width, CONTROL_HEIGHT);
    HGDIOBJ oldBitmap = SelectObject(reference, bitmap);
    HGDIOBJ oldFont = SelectObject(reference, GetCurrentObject(probe, OBJ_FONT));
    RECT all = {0, 0, width, CONTROL_HEIGHT};
    FillRect(reference, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(reference, TRANSPARENT);
    SetTextColor(reference, WHITE);
    TextOutA(reference, span.left, 1, text, lstrlenA(text));
    int differing = 0;
    for (int y = 0; y < CONTROL_HEIGHT; ++y)
        for (int x = span.left; x < span.right; ++x)
            differing += (GetPixel(probe, x, y) == WHITE) != (GetPixel(reference, x, y) == WHITE);
    SelectObject(reference, oldFont);
    SelectObject(reference, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(reference);
    return differing;
}

constexpr int PERCENTAGES[24] = {4,  8,  12, 16, 20, 25, 29, 33, 37, 41, 45, 50,
                                 54, 58, 62, 66, 70, 75, 79, 83, 87, 91, 95, 100};

}  // namespace

TEST(ProgressBarOnThePlatform, FilledWidthFollowsTheWorkedSequences) {
    struct Case {
        int width;
        int rightEdges[24];
    };
    const Case cases[] = {
        {438, {0, 19, 38, 57, 76, 95, 114, 133, 152, 171, 190, 209, 228, 247, 266, 285, 304, 323, 342, 361, 380, 399,
               418, 438}},
        {100, {0, 4, 9, 13, 17, 22, 26, 30, 35, 39, 43, 48, 52, 56, 61, 65, 69, 74, 78, 82, 87, 91, 95, 100}},
        {20, {0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 13, 14, 15, 16, 17, 18, 19, 19, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        BarWindow window = openBar(c.width);
        setup.progressStatic = window.bar;
        setup.progressBar = {};
        initProgressBar(23);
        EXPECT_EQ(setup.progressBar.count.barWidth, c.width);
        HDC probe = GetDC(window.bar);
        const COLORREF staticColour = GetPixel(probe, 0, PROBE_ROW);
        EXPECT_NE(staticColour, BLUE);
        for (int n = 0; n < 24; ++n) {
            advanceProgressBar();
            pumpMessages(window.bar);
            EXPECT_EQ(blueWidth(probe, c.width, PROBE_ROW), c.rightEdges[n]) << "advance " << n + 1;
            // The fill covers rows 2 to 17 only; the static keeps its own colour around it.
            if (c.rightEdges[n] > 0) {
                EXPECT_EQ(GetPixel(probe, 0, 2), BLUE) << "advance " << n + 1;
                EXPECT_EQ(GetPixel(probe, 0, 1), staticColour) << "advance " << n + 1;
                EXPECT_EQ(GetPixel(probe, 0, 18), staticColour) << "advance " << n + 1;
            }
            if (c.rightEdges[n] < c.width) {
                EXPECT_EQ(GetPixel(probe, c.width - 1, PROBE_ROW), staticColour) << "advance " << n + 1;
            }
            // Once the static has repainted, only this advance's percentage is
            // white: the earlier ones are gone from the fill and from the rest.
            const TextSpan span = percentSpan(probe, c.width, PERCENTAGES[n]);
            EXPECT_EQ(whitePixels(probe, 0, span.left) + whitePixels(probe, span.right, c.width), 0)
                << "advance " << n + 1;
            // Under the new digits too ("4" under "8", "8" under "12"): where
            // the bar is unfilled, the static painted the old ones away.
            EXPECT_EQ(strayOrMissingWhite(probe, c.width, span, std::to_string(PERCENTAGES[n]).c_str()), 0)
                << "advance " << n + 1;
        }
        ReleaseDC(window.bar, probe);
        releaseProgressBar();
        DestroyWindow(window.parent);
    }
}

TEST(ProgressBarOnThePlatform, PercentageIsWrittenInWhiteOverTheFill) {
    BarWindow window = openBar(438);
    setup.progressStatic = window.bar;
    setup.progressBar = {};
    initProgressBar(23);
    HDC probe = GetDC(window.bar);
    for (int n = 0; n < 24; ++n) advanceProgressBar();
    // "100" in white, centred: seen before the static repaints anything.
    SIZE extent = {};
    GetTextExtentPoint32A(probe, "100", 3, &extent);
    const int left = 219 - extent.cx / 2;
    EXPECT_GT(whitePixels(probe, left, left + extent.cx), 10);
    EXPECT_EQ(whitePixels(probe, 0, left - 1), 0);
    EXPECT_EQ(whitePixels(probe, left + extent.cx + 1, 438), 0);

    // Covered and uncovered: the static repaints itself, and the next advance
    // (past the last, so without text) paints the whole fill from the left again.
    InvalidateRect(window.bar, nullptr, TRUE);
    pumpMessages(window.bar);
    EXPECT_EQ(blueWidth(probe, 438, PROBE_ROW), 0);
    advanceProgressBar();
    EXPECT_EQ(blueWidth(probe, 438, PROBE_ROW), 438);
    EXPECT_EQ(whitePixels(probe, 0, 438), 0);
    ReleaseDC(window.bar, probe);
    releaseProgressBar();
    DestroyWindow(window.parent);
}

TEST(ProgressBarOnThePlatform, EachPercentageStaysOnTheScreenOverTheFillAndOverTheRest) {
    constexpr int WIDTH = 438;
    BarWindow window = openBar(WIDTH);
    setup.progressStatic = window.bar;
    setup.progressBar = {};
    initProgressBar(23);
    HDC probe = GetDC(window.bar);
    for (int n = 0; n < 24; ++n) {
        advanceProgressBar();
        // The static repaints what the advance left to it, as it does when the tick returns.
        pumpMessages(window.bar);
        const TextSpan span = percentSpan(probe, WIDTH, PERCENTAGES[n]);
        EXPECT_GT(whitePixels(probe, span.left, span.right), 0) << PERCENTAGES[n] << " %";
        // Early in the copy the number stands wholly over the unfilled part,
        // which the static repainted: its white is seen there.
        if (PERCENTAGES[n] == 4 || PERCENTAGES[n] == 25 || PERCENTAGES[n] == 45) {
            EXPECT_LE(setup.progressBar.count.fillRight, span.left) << PERCENTAGES[n] << " %";
        }
    }
    ReleaseDC(window.bar, probe);
    releaseProgressBar();
    DestroyWindow(window.parent);
}

TEST(ProgressBarOnThePlatform, ReleaseGivesBackTheBrushAndTheDc) {
    BarWindow window = openBar(100);
    setup.progressStatic = window.bar;
    setup.progressBar = {};
    initProgressBar(23);
    HBRUSH brush = setup.progressBar.barBrush;
    ASSERT_NE(brush, nullptr);
    LOGBRUSH described = {};
    ASSERT_EQ(GetObjectA(brush, sizeof described, &described), (int)sizeof described);
    EXPECT_EQ(described.lbColor, BLUE);
    EXPECT_EQ(GetCurrentObject(setup.progressBar.barDc, OBJ_BRUSH), brush);
    releaseProgressBar();
    EXPECT_EQ(GetObjectA(brush, sizeof described, &described), 0);  // deleted
    DestroyWindow(window.parent);
}
