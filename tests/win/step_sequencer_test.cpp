// The step sequencer on real main-window timers: every ending shows exactly
// one closing message, whatever timers were left running or queued.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "dialog_finder.h"
#include "product_details.h"
#include "shell/handlers.h"
#include "state/setup_state.h"

namespace {

std::vector<std::string> shownBoxes;  // "caption: text" of each message box, in order
std::vector<WPARAM> stepEvents;       // every WM_TIMER that reached the sequencer
int userTicks;
const int TICK_LIMIT = 800;
int boxOpenedAt;
HWND openBox;

LRESULT CALLBACK sequencerWindowProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    if (message != WM_TIMER) return DefWindowProcA(window, message, first, second);
    stepEvents.push_back(first);
    return onStepTimer(window, message, first, second);
}

// A run that does not end (a page opened, boxes without end) is cut off.
BOOL CALLBACK endDialog(HWND window, LPARAM) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (!lstrcmpA(className, "#32770")) EndDialog(window, IDOK);
    return TRUE;
}

// The user reads each box and closes it only after it has been up for a dozen
// ticks (several step periods), so that a step left running fires inside it.
void CALLBACK userTick(HWND, UINT, UINT_PTR, DWORD) {
    if (++userTicks > TICK_LIMIT || shownBoxes.size() > 3) {
        EnumThreadWindows(GetCurrentThreadId(), endDialog, 0);
        return;
    }
    HWND box = findMessageBox();
    if (!box) {
        openBox = nullptr;
        return;
    }
    if (box != openBox) {
        openBox = box;
        boxOpenedAt = userTicks;
        char caption[64] = "", text[256] = "";
        GetWindowTextA(box, caption, sizeof caption);
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        shownBoxes.push_back(std::string(caption) + ": " + text);
    }
    if (userTicks - boxOpenedAt >= 12) EndDialog(box, IDOK);
}

class StepSequencer : public ::testing::Test {
protected:
    HWND window = nullptr;

    void SetUp() override {
        shownBoxes.clear();
        stepEvents.clear();
        userTicks = boxOpenedAt = 0;
        openBox = nullptr;
        setup = SetupState{};
        setup.instance = GetModuleHandleA(nullptr);
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = sequencerWindowProc;
        windowClass.hInstance = setup.instance;
        windowClass.lpszClassName = "QueltSequencerTest";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "QueltSequencerTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 setup.instance, nullptr);
        ASSERT_NE(window, nullptr);
        setup.mainWindow = window;
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
    }

    // Runs the thread's messages until the main window has been destroyed and
    // a dozen more ticks have passed without it (or a bound, if it never is).
    void runUntilClosed() {
        UINT_PTR user = SetTimer(nullptr, 0, 25, userTick);
        int closedAt = -1;
        MSG message;
        while (userTicks < TICK_LIMIT && GetMessageA(&message, nullptr, 0, 0)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
            if (closedAt < 0 && !IsWindow(window)) closedAt = userTicks;
            if (closedAt >= 0 && userTicks - closedAt >= 12) break;
        }
        KillTimer(nullptr, user);
        EXPECT_FALSE(IsWindow(window)) << "the main window is destroyed";
    }
};

const char DONE_BOX[] = "Setup: " DESCRIBED_NAME " software was successfully installed";
const char CANCELLED_BOX[] = "Setup canceled: Program will exit";

}  // namespace

TEST_F(StepSequencer, AClosingStepIsKilledWhenCurrentTimerNamesAnotherTimer) {
    const struct {
        unsigned step;
        std::string box;
    } closings[] = {
        {STEP_DONE, DONE_BOX},
        {STEP_FAILED, "Setup error: An error was ocured.\nYou can send me an email on: " DESCRIBED_SUPPORT "\nwith "
                      "your error message for a instruction how to setup this progam"},
        {STEP_CANCELLED, CANCELLED_BOX},
    };
    for (const auto &closing : closings) {
        SetUp();
        // As after a step was armed over a pending one: currentTimer names a timer long dead.
        SetTimer(window, closing.step, STEP_PERIOD_MS, nullptr);
        setup.currentTimer = STEP_COPY;
        runUntilClosed();
        EXPECT_EQ(shownBoxes, std::vector<std::string>{closing.box}) << closing.step;
        EXPECT_EQ(stepEvents, std::vector<WPARAM>{closing.step}) << "the step fired once";
    }
}

TEST_F(StepSequencer, ArmingAStepKillsTheStepStillPending) {
    armStep(STEP_DONE, STEP_PERIOD_MS);
    armStep(STEP_CANCELLED, STEP_PERIOD_MS);
    EXPECT_EQ(setup.currentTimer, STEP_CANCELLED);
    runUntilClosed();
    EXPECT_EQ(shownBoxes, std::vector<std::string>{CANCELLED_BOX});
    EXPECT_EQ(stepEvents, std::vector<WPARAM>{STEP_CANCELLED});
}

TEST_F(StepSequencer, StepEventsQueuedBehindAnEndingShowNothingMore) {
    // Events taken from the queue after their timers died: a second ending and a page step.
    PostMessageA(window, WM_TIMER, STEP_DONE, 0);
    PostMessageA(window, WM_TIMER, STEP_CANCELLED, 0);
    PostMessageA(window, WM_TIMER, STEP_AGREEMENT, 0);
    runUntilClosed();
    EXPECT_EQ(shownBoxes, std::vector<std::string>{DONE_BOX});
    EXPECT_EQ(stepEvents, (std::vector<WPARAM>{STEP_DONE, STEP_CANCELLED, STEP_AGREEMENT}));
}
