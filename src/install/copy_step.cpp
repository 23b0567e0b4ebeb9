// The copy step's portable texts built from paths.
#include "install/copy_step.h"

#include "state/lead_bytes.h"
#include "state/text.h"

void formatCopyFailure(char *dest, size_t size, const char *from, const char *to) {
    if (size == 0) return;
    // Characters of the format that are not the two "%.*s".
    const size_t fixed = sizeof COPY_FAILURE_FORMAT - 1 - 2 * (sizeof "%.*s" - 1);
    const size_t room = size - 1 > fixed ? size - 1 - fixed : 0;
    size_t fromShown = textLength(from);
    size_t toShown = textLength(to);
    if (fromShown + toShown > room) {
        // Each path keeps at least half of the room, or all it needs if less.
        const size_t half = room / 2;
        if (fromShown > half && toShown > half) {
            fromShown = half;
            toShown = room - half;
        } else if (fromShown > half) {
            fromShown = room - toShown;
        } else {
            toShown = room - fromShown;
        }
    }
    fromShown = characterBoundary(from, fromShown);  // never half a double-byte character
    toShown = characterBoundary(to, toShown);
    formatTextTo(dest, size, COPY_FAILURE_FORMAT, int(fromShown), from, int(toShown), to);
}
