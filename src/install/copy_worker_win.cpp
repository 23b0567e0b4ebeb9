// The copy's worker thread and the UI thread's wait for its jobs. The 95
// family has threads and events as the NT family does: CreateThread, two
// auto-reset events and MsgWaitForMultipleObjects are all it takes.
#include "install/copy_worker_win.h"

#include <windows.h>

#include "install/copy_step_win.h"
#include "install/manifest.h"
#include "state/setup_state.h"

void (*copyWorkerHold)(int job) = nullptr;

static constexpr int FLUSH_JOB = MANIFEST_ROWS;

static HANDLE jobReady;  // set by the UI thread when a job is handed over
static HANDLE jobDone;   // set by the worker when the job's result is in
static volatile LONG jobRow;
static volatile LONG jobPlaced;
static volatile DWORD jobError;  // the worker's last error after the job, for the failure's report
static bool workerRuns;

static bool runJob(int job) { return job == FLUSH_JOB ? finishCopy() : placeCopyRow(job); }

// The events order the handover: the job's fields and the SetupState it reads
// are written before jobReady is set, and its results before jobDone is.
static DWORD WINAPI copyWorker(LPVOID) {
    for (;;) {
        if (WaitForSingleObject(jobReady, INFINITE) != WAIT_OBJECT_0) return 0;
        const int job = int(jobRow);
        if (copyWorkerHold) copyWorkerHold(job);
        jobPlaced = runJob(job) ? 1 : 0;
        jobError = GetLastError();
        SetEvent(jobDone);
    }
}

// Made at the first job and kept for the process's life, waiting between
// jobs. Where it cannot be made, the jobs run on the calling thread as before.
static bool startWorker() {
    if (workerRuns) return true;
    if (!jobReady) jobReady = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!jobDone) jobDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!jobReady || !jobDone) return false;
    DWORD id = 0;  // the 95 family wants somewhere to write the thread's id
    HANDLE thread = CreateThread(nullptr, 0, copyWorker, nullptr, 0, &id);
    if (!thread) return false;
    CloseHandle(thread);
    workerRuns = true;
    return true;
}

// The UI thread until the job is done: every message is dispatched, the
// page's through the dialog manager (Tab, Escape), except the copy step's
// tick, whose timer fires again a period later. A quit message is kept and
// posted again once the job is done. The queue is emptied before each wait,
// which wakes only for messages that came after the last look at it.
static void answerUntilDone() {
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = message.wParam;
                continue;
            }
            if (message.message == WM_TIMER && message.hwnd == setup.mainWindow && message.wParam == STEP_COPY_NEXT)
                continue;
            if (setup.copyPage && IsDialogMessageA(setup.copyPage, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        const DWORD woke = MsgWaitForMultipleObjects(1, &jobDone, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) break;
        if (woke != WAIT_OBJECT_0 + 1) {
            WaitForSingleObject(jobDone, INFINITE);
            break;
        }
    }
    if (quit) PostQuitMessage(int(quitCode));
}

static bool runOnWorker(int job) {
    if (!startWorker()) {
        if (copyWorkerHold) copyWorkerHold(job);
        return runJob(job);
    }
    jobRow = job;
    jobPlaced = 0;
    SetEvent(jobReady);
    answerUntilDone();
    SetLastError(jobError);
    return jobPlaced != 0;
}

bool placeRowOnWorker(int row) { return runOnWorker(row); }

bool finishCopyOnWorker() { return runOnWorker(FLUSH_JOB); }
