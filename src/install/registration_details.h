// What Add/Remove Programs shows of the product beyond the four values of the
// uninstall entry: icon, version, publisher, location, size, the quiet
// command. Portable; no platform headers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "install/manifest.h"
#include "product_details.h"
#include "state/constants.h"

// From the product's description.
inline constexpr char PRODUCT_VERSION[] = DESCRIBED_VERSION;
inline constexpr char PRODUCT_PUBLISHER[] = DESCRIBED_PUBLISHER;
// Add/Remove Programs shows the main program's icon.
inline constexpr char DISPLAY_ICON_NAME[] = "\\quelt.exe";
static_assert(namesRow(DISPLAY_ICON_NAME, MAIN_PROGRAM_ROW), "the display icon is the main program's row");
inline constexpr char QUIET_SWITCH[] = " /S";

enum DetailData { DETAIL_ICON, DETAIL_VERSION, DETAIL_PUBLISHER, DETAIL_LOCATION, DETAIL_QUIET_COMMAND,
                  DETAIL_SIZE, DETAIL_ONE };

struct UninstallDetail {
    const char *name;
    DetailData data;
    bool number;  // a DWORD, otherwise a string
};

// Written in this order into the uninstall key, after its four values.
inline constexpr UninstallDetail uninstallDetails[] = {
    {"DisplayIcon", DETAIL_ICON, false},
    {"DisplayVersion", DETAIL_VERSION, false},
    {"Publisher", DETAIL_PUBLISHER, false},
    {"InstallLocation", DETAIL_LOCATION, false},
    {"QuietUninstallString", DETAIL_QUIET_COMMAND, false},
    {"EstimatedSize", DETAIL_SIZE, true},
    {"NoModify", DETAIL_ONE, true},
    {"NoRepair", DETAIL_ONE, true},
};

// The text of a string detail. The quiet command is the uninstaller always in
// quotes, then " /S". False, dest emptied, for a number detail or a text that
// does not fit.
bool buildDetailText(char *dest, size_t size, DetailData data, const char *installDir);
// The value of a number detail; installedBytes is the size of the installed files.
uint32_t detailNumber(DetailData data, uint64_t installedBytes);
// Kilobytes of 1024 bytes, rounded up, held at the largest DWORD.
uint32_t estimatedSizeKb(uint64_t installedBytes);
