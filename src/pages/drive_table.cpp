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

uint32_t freeKbFromQuery(bool succeeded, uint32_t sectorsPerCluster, uint32_t bytesPerSector,
                         uint32_t freeClusters) {
    if (!succeeded) return 0;
    // Two 32-bit factors always fit 64 bits; the third may not.
    uint64_t clusterBytes = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector;
    if (freeClusters != 0 && clusterBytes > UINT64_MAX / freeClusters) return MAX_FREE_KB;
    uint64_t quotient = clusterBytes * freeClusters / 1000;
    return quotient > MAX_FREE_KB ? MAX_FREE_KB : static_cast<uint32_t>(quotient);
}

bool hasRoomForInstall(uint32_t freeKb) { return freeKb >= REQUIRED_KB; }

bool formatFreeSpaceLabel(char *dest, size_t size, uint32_t freeKb) {
    return formatTextTo(dest, size, " Available: %lu KB, Required: %lu KB", static_cast<unsigned long>(freeKb),
                        static_cast<unsigned long>(REQUIRED_KB));
}
