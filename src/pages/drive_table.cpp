// The drive table's rules: walking the drive roots, the selected drive and
// the free-space arithmetic.
#include "pages/drive_table.h"

#include "state/lead_bytes.h"
#include "state/text.h"

int readDriveRoots(const char *list, size_t listLength, char (*roots)[DRIVE_ROOT_SIZE], int capacity) {
    if (!list || !roots) return 0;
    int count = 0;
    size_t start = 0;
    while (start < listLength && count < capacity) {
        size_t end = start;
        while (end < listLength && list[end]) ++end;
        // A root without its terminator inside the list may have been cut.
        if (end == listLength) break;
        size_t length = end - start;
        if (length == 0) break;  // the empty string that ends the list
        if (length < static_cast<size_t>(DRIVE_ROOT_SIZE)) {
            for (size_t i = 0; i < length; ++i) roots[count][i] = list[start + i];
            roots[count][length] = 0;
            upperCaseAscii(roots[count]);
            ++count;
        }
        start = end + 1;
    }
    return count;
}

int findDriveByLetter(const char (*roots)[DRIVE_ROOT_SIZE], int count, char letter) {
    if (!roots || letter == 0) return -1;
    for (int index = 0; index < count; ++index) {
        if (upperCaseLetter(roots[index][0]) == upperCaseLetter(letter)) return index;
    }
    return -1;
}

int chooseDrive(const char (*roots)[DRIVE_ROOT_SIZE], int count, char sourceLetter) {
    int drive = findDriveByLetter(roots, count, 'C');
    if (drive < 0) drive = findDriveByLetter(roots, count, sourceLetter);
    return drive < 0 ? 0 : drive;
}

const char *proposedBase(const char *root) {
    if (!root) return "";
    return upperCaseLetter(root[0]) == 'C' ? "C:\\Program files" : root;
}

// value / 1000, and the remainder in rest, for a value below 1000 * 2^32:
// long division in 32-bit steps of 16 bits, so that the program needs no
// 64-bit division helper.
static uint32_t thousandths(uint64_t value, uint32_t &rest) {
    uint32_t high = (uint32_t(value >> 32) << 16) | (uint32_t(value) >> 16);
    const uint32_t low = ((high % 1000) << 16) | (uint32_t(value) & 0xFFFFu);
    high /= 1000;
    rest = low % 1000;
    return (high << 16) | (low / 1000);
}

uint32_t freeKbFromQuery(bool succeeded, uint32_t sectorsPerCluster, uint32_t bytesPerSector,
                         uint32_t freeClusters) {
    if (!succeeded) return 0;
    // Two 32-bit factors always fit 64 bits. A cluster of 1000 * 2^32 bytes
    // or more is past the largest figure alone.
    const uint64_t clusterBytes = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector;
    if (freeClusters != 0 && clusterBytes >> 32 >= 1000) return MAX_FREE_KB;
    // clusterBytes * freeClusters / 1000 as (clusterKb * 1000 + rest) *
    // freeClusters / 1000; rest * freeClusters stays below 1000 * 2^32, and
    // the sum below 2^64.
    uint32_t rest = 0, unused = 0;
    const uint32_t clusterKb = thousandths(clusterBytes, rest);
    const uint64_t kb = static_cast<uint64_t>(clusterKb) * freeClusters +
                        thousandths(static_cast<uint64_t>(rest) * freeClusters, unused);
    return kb > MAX_FREE_KB ? MAX_FREE_KB : static_cast<uint32_t>(kb);
}

bool hasRoomForInstall(uint32_t freeKb) { return freeKb >= REQUIRED_KB; }

bool formatFreeSpaceLabel(char *dest, size_t size, uint32_t freeKb) {
    return formatTextTo(dest, size, " Available: %lu KB, Required: %lu KB", static_cast<unsigned long>(freeKb),
                        static_cast<unsigned long>(REQUIRED_KB));
}
