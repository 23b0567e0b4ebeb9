// The backdrop's arithmetic: row stride and the blue gradient. Portable.
#pragma once
#include <cstdint>

// Bytes per row of an 8-bit bitmap: the width rounded up to a multiple of 4.
int32_t backdropStride(int32_t width);

// Fills the rows of a bottom-up 8-bit bitmap with the palette ramp: memory
// row r gets index 255 - r / (height / 255 + 1), never below 1; the bytes of a
// row past width are left alone.
void fillGradient(uint8_t *bits, int32_t width, int32_t height, int32_t stride);
