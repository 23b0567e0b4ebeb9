// The process-wide setup state and the rule for arming and killing steps:
// every step is a timer on the main window, and currentTimer names the last.
#include "state/setup_state.h"

SetupState setup;

void armStep(unsigned step, unsigned periodMs) {
    setup.currentTimer = SetTimer(setup.mainWindow, step, periodMs, nullptr);
}

void killCurrentStep() { KillTimer(setup.mainWindow, setup.currentTimer); }
