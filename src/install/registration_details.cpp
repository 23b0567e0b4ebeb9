// The texts and numbers of the uninstall entry's details.
#include "install/registration_details.h"

#include "install/registration.h"
#include "state/path_join.h"
#include "state/text.h"

// Supplies the uninstall entry's details, as a text from buildDetailText or a number from
// detailNumber, with the caller choosing between them by the kind of detail. The assertion keeps
// the longest text, the quiet command, within a buffer of REGISTRY_TEXT_SIZE.
static_assert(PATH_SIZE - 1 + sizeof UNINSTALLER_NAME - 1 + 2 + sizeof QUIET_SWITCH - 1 < REGISTRY_TEXT_SIZE,
              "the quiet command fits");

bool buildDetailText(char *dest, size_t size, DetailData data, const char *installDir) {
    if (!dest || size == 0) return false;
    if (!installDir) installDir = "";
    bool whole = false;
    switch (data) {
    case DETAIL_ICON: whole = joinDirect(dest, size, installDir, DISPLAY_ICON_NAME); break;
    case DETAIL_VERSION: whole = copyTextTo(dest, size, PRODUCT_VERSION); break;
    case DETAIL_PUBLISHER: whole = copyTextTo(dest, size, PRODUCT_PUBLISHER); break;
    case DETAIL_LOCATION: whole = copyTextTo(dest, size, installDir); break;
    case DETAIL_QUIET_COMMAND:
        // The chain stops at the first piece that does not fit, and the partial command is then
        // emptied below.
        whole = copyTextTo(dest, size, "\"") && appendTextTo(dest, size, installDir) &&
                appendTextTo(dest, size, UNINSTALLER_NAME) && appendTextTo(dest, size, "\"") &&
                appendTextTo(dest, size, QUIET_SWITCH);
        break;
    case DETAIL_SIZE:
    case DETAIL_ONE: break;
    }
    if (!whole) dest[0] = 0;
    return whole;
}

uint32_t estimatedSizeKb(uint64_t installedBytes) {
    // Rounds up by the remainder, because adding 1023 first could wrap near the 64-bit limit: 1024
    // bytes give 1, 1025 give 2.
    const uint64_t kb = installedBytes / 1024 + (installedBytes % 1024 ? 1 : 0);
    return kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kb);
}

uint32_t detailNumber(DetailData data, uint64_t installedBytes) {
    if (data == DETAIL_SIZE) return estimatedSizeKb(installedBytes);
    return data == DETAIL_ONE ? 1 : 0;
}
