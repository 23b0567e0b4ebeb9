// The progress bar on the copy page's static control 214 (setup.progressStatic).
// Called by the copy step only, on the main thread.
#pragma once
#include <cstdint>

// Reads the static's width, divides it by steps and takes a DC and a brush.
void initProgressBar(int32_t steps);
// Widens the fill and writes the percentage of the advance in progress.
void advanceProgressBar();
// Gives back the brush and the DC.
void releaseProgressBar();
