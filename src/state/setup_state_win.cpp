// The process-wide setup state and the rule for arming and killing steps:
// every step is a timer on the main window, and currentTimer names the last.
#include "state/setup_state.h"

SetupState setup;

void armStep(unsigned step, unsigned periodMs) {
    // Only the step armed last may happen: one still pending would fire
    // beside it, and currentTimer would no longer name it.
    killCurrentStep();
    setup.currentTimer = SetTimer(setup.mainWindow, step, periodMs, nullptr);
}

void killCurrentStep() { KillTimer(setup.mainWindow, setup.currentTimer); }
