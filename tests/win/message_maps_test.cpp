// The table-driven dispatch on the real platform.
#include <gtest/gtest.h>

#include <windows.h>

#include "dialog_finder.h"
#include "shell/message_maps.h"

// Checks that message and command tables choose a handler by their rows and fall back on the
// table's default code, then that a dialog refuses clicks while a message box is over it. The
// handlers only record their call in these statics. A static is set back to 0 before a dispatch
// that should reach no handler, so a value left by an earlier call cannot pass for a new one.
static int lastHandler;
static WORD lastId, lastCode;
static LPARAM lastControl;

static LRESULT first(HWND, UINT, WPARAM, LPARAM) { return lastHandler = 1; }
static LRESULT second(HWND, UINT, WPARAM, LPARAM) { return lastHandler = 2; }
static LRESULT onCommand(HWND, WORD id, WORD code, LPARAM control) {
    lastId = id;
    lastCode = code;
    lastControl = control;
    return 7;
}

TEST(MessageMaps, FirstMatchingRowWinsAndUnnamedMessagesGetTheTablesDefault) {
    // WM_USER stands in two rows with different handlers, so a result of 1 and not 2 shows that
    // the earlier row is taken.
    static const MessageEntry rows[] = {{WM_USER, first}, {WM_USER + 1, second}, {WM_USER, second}};
    MessageMap none = makeMessageMap(rows, DEFAULT_NONE);
    EXPECT_EQ(none.rowCount, 3);
    EXPECT_EQ(dispatchByMap(none, nullptr, WM_USER, 0, 0), 1);
    EXPECT_EQ(dispatchByMap(none, nullptr, WM_USER + 1, 0, 0), 2);
    lastHandler = 0;
    EXPECT_EQ(dispatchByMap(none, nullptr, WM_USER + 2, 0, 0), 0);
    EXPECT_EQ(lastHandler, 0);
    // The rows are real but the count is 0: WM_USER would reach the first handler if the count
    // were ignored.
    MessageMap empty = {0, rows, DEFAULT_NONE};
    EXPECT_EQ(dispatchByMap(empty, nullptr, WM_USER, 0, 0), 0);

    // Code 1 hands the message to DefWindowProcA: WM_GETTEXT then reads the title.
    HWND window = CreateWindowExA(0, "STATIC", "title", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    char text[16] = {};
    MessageMap windowDefault = makeMessageMap(rows, DEFAULT_WINDOW_PROC);
    // WM_GETTEXT returns the characters copied without the closing null, so "title" gives 5.
    EXPECT_EQ(dispatchByMap(windowDefault, window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_STREQ(text, "title");
    // Any other code gives 0 and leaves the message alone.
    MessageMap other = makeMessageMap(rows, 9);
    // The call before left "title" here; without clearing it the check for an empty text would
    // fail.
    text[0] = 0;
    EXPECT_EQ(dispatchByMap(other, window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 0);
    EXPECT_STREQ(text, "");
    DestroyWindow(window);
}

TEST(MessageMaps, CommandsAreChosenByTheLow16BitsAndGetTheirCodeAndControl) {
    static const CommandEntry rows[] = {{300, onCommand}, {105, onCommand}};
    CommandMap map = makeCommandMap(rows, DEFAULT_NONE);
    // The id is the low word and the code the high word, so the whole WPARAM equals no row's id;
    // only its low half matches 105.
    EXPECT_EQ(dispatchCommand(map, nullptr, MAKEWPARAM(105, EN_UPDATE), 0x1234), 7);
    EXPECT_EQ(lastId, 105);
    EXPECT_EQ(lastCode, EN_UPDATE);
    EXPECT_EQ(lastControl, 0x1234);
    EXPECT_EQ(dispatchCommand(map, nullptr, MAKEWPARAM(300, 0), 0), 7);
    EXPECT_EQ(lastId, 300);
    lastId = 0;
    EXPECT_EQ(dispatchCommand(map, nullptr, MAKEWPARAM(301, 0), 0), 0);
    EXPECT_EQ(lastId, 0);
}

static HWND questionedDialog;
// Neither answer of takesClick: if the callback never gets to ask, the check for 0 fails.
static int takenWhileAsked = -1;

// Runs inside the message box's own loop. A tick that comes before the box exists leaves the timer
// running for another try. The question to takesClick must come before EndDialog, while the box is
// still over the page.
static void CALLBACK answerQuestion(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = findMessageBox("Question");
    if (!box) return;
    takenWhileAsked = takesClick(questionedDialog);
    KillTimer(nullptr, timer);
    EndDialog(box, IDNO);
}

static INT_PTR CALLBACK plainDialogProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

TEST(MessageMaps, ADialogTakesClicksOnlyWhileNoQuestionIsOverItAndUntilItHasEnded) {
    HWND page = CreateDialogParamA(GetModuleHandleA(nullptr), "IDD_AGREEMENT", nullptr, plainDialogProc, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(takesClick(page));
    questionedDialog = page;
    // Set before MessageBoxA, which does not return until the box is closed. With no window the
    // system picks the timer's id, which the callback receives and uses to kill it.
    SetTimer(nullptr, 0, 20, answerQuestion);
    MessageBoxA(page, "Are you sure?", "Question", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(takenWhileAsked, 0) << "a click that the question's loop delivers does nothing";
    EXPECT_TRUE(takesClick(page)) << "the page acts again once the question is answered";
    // The page is modeless, so EndDialog hides it without destroying it; DestroyWindow is still
    // needed below.
    EndDialog(page, 0);
    EXPECT_FALSE(takesClick(page)) << "an ended page no longer acts, though it is still there";
    EXPECT_TRUE(IsWindow(page));
    DestroyWindow(page);
    EXPECT_FALSE(takesClick(page));
}
