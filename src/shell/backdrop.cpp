// The backdrop's gradient on a byte buffer.
#include "shell/backdrop.h"

#include <cstring>

// Pads 8-bit rows to whole 32-bit units, so width 5 takes 8 bytes, and shades them downwards from
// index 255.
int32_t backdropStride(int32_t width) { return ((8 * width + 31) & ~31) / 8; }

void fillGradient(uint8_t *bits, int32_t width, int32_t height, int32_t stride) {
    if (!bits || width <= 0 || height <= 0) return;
    int32_t k = height / 255;
    int32_t index = 255;
    int32_t counter = 0;
    for (int32_t row = 0; row < height; ++row) {
        memset(bits + static_cast<intptr_t>(row) * stride, index, static_cast<size_t>(width));
        // Each index lasts k + 1 rows: at height 600, k is 2 and the last three rows get 56.
        if (counter < k) {
            ++counter;
        } else {
            if (index > 0) --index;
            counter = 0;
        }
    }
}
