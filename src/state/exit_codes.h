// The exit codes of SETUP.EXE, in both the wizard and the silent run, and
// which one a run's ending gets. Portable.
#pragma once

enum ExitCode {
    EXIT_INSTALLED = 0,          // installed (also: /? showed the options)
    EXIT_NOT_STARTED = 1,        // a bad option, an incomplete medium, another setup of the product running
    EXIT_CANCELLED_BEFORE = 2,   // cancelled before anything changed
    EXIT_REFUSED = 3,            // refused before anything changed: the directory, the space, a newer version, files in use
    EXIT_COPY_FAILED = 4,        // the copy failed; the run was rolled back, the machine is as before
    EXIT_CANCELLED_COPY = 5,     // cancelled during or after the copy; rolled back, the machine is as before
    EXIT_INSTALLED_PARTLY = 6,   // installed, but a link or a registry value could not be written
};

// How a run ended, as the step sequencer sees it.
enum RunEnding { ENDED_DONE, ENDED_FAILED, ENDED_CANCELLED, ENDED_CLOSED };

// The code of an ending that no refusal decided before: changed tells whether
// the run had changed the machine yet (made its directory), partFailed
// whether "Finnish" could not write a part. A main window closed from outside
// between steps counts as a cancel.
inline int exitCodeOf(RunEnding ending, bool changed, bool partFailed) {
    switch (ending) {
    case ENDED_DONE: return partFailed ? EXIT_INSTALLED_PARTLY : EXIT_INSTALLED;
    case ENDED_FAILED: return changed ? EXIT_COPY_FAILED : EXIT_REFUSED;
    case ENDED_CANCELLED:
    case ENDED_CLOSED: return changed ? EXIT_CANCELLED_COPY : EXIT_CANCELLED_BEFORE;
    }
    return EXIT_NOT_STARTED;
}
