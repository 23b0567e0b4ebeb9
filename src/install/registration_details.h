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

// The record of the folders the installation made, a DWORD of the uninstall
// entry that the uninstaller reads: the MADE_* bits of state/constants.h in
// the low byte, the number of folders made above the installation directory
// in the next. Only what is recorded here is removed with the product, and
// only when empty; a folder that existed before stays.
inline constexpr char MADE_FOLDERS_VALUE[] = "MadeFolders";
// The size and CRC-32 of each of the rows this installation placed, as a
// binary value of MANIFEST_ROWS records of two little-endian 32-bit numbers:
// the uninstaller removes a file only while it still is those bytes.
inline constexpr char PLACED_FILES_VALUE[] = "PlacedFiles";
constexpr uint32_t MADE_BITS_MASK = 0xFF;
constexpr int MADE_PARENTS_SHIFT = 8;
constexpr int MADE_PARENTS_LIMIT = 0xFF;
uint32_t madeFoldersRecord(uint32_t bits, int32_t parents);
// The bits and the parents of a record; a negative or larger count is held at its limits.
void readMadeFoldersRecord(uint32_t record, uint32_t &bits, int &parents);
