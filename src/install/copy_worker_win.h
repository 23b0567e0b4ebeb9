// The copy's worker thread: a row's placing and the flush after the last row
// run on it, one job at a time, while the UI thread that asked for the job
// goes on answering its messages; nothing on the worker touches a window.
#pragma once

// Called on the worker before each job, with the job's row (MANIFEST_ROWS for
// the flush). Null in the setup; a test points it at a function that holds a
// job until the test lets it go, to see the page while a row is under way.
extern void (*copyWorkerHold)(int job);

// placeCopyRow(row) on the worker. The calling thread dispatches every message
// meanwhile (the page's own through the dialog manager, when copyPage is
// set) except the copy step's own tick, which is dropped: one row at a time.
// The row's copyFrom and copyTo are read only after this returns.
bool placeRowOnWorker(int row);
// finishCopy() on the worker, waited for the same way.
bool finishCopyOnWorker();
