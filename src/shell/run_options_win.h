// The run's options and the silent run: the options read before anything
// else, the log they ask for, and the silent run's steps on the hidden main
// window, which drive the same rules, copy engine and "Finnish" as the pages.
#pragma once

// Reads the options of the argument string, opens the log and writes its
// first lines. -1: the run goes on, with arguments now the source directory's
// argument string (empty when options were given). Otherwise the exit code
// the run ends with at once (a refused option, or /? answered).
int takeRunOptions(const char **arguments);

// The end of a run that could not start: logged, and its exit code.
int endBeforeStart(const char *why);

// A refusal before anything changed decides the exit code; the run then ends
// through STEP_CANCELLED, without its message in the silent run.
void refuseRun(int exitCode, const char *why);

// The silent run's first step: the destination and Start Menu folder, the
// checks before anything changes, the directory, and the copy's start.
void startSilentRun();
// One row per event of the repeating STEP_SILENT_COPY timer; after the last
// one the copy's end and "Finnish".
void silentCopyNext();
// The log line of a copy that failed at the row copyFrom and copyTo name,
// with the system's error as it stands.
void logCopyFailure();

// The ending: the exit code of the closing step (a refusal's, or the one its
// ending gets), logged. Called once by the step sequencer and by the main
// window's end.
void decideExitCode(unsigned closingStep);
