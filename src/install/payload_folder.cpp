// The payload folder's name: "<name>Setup.<process id>.<n>" and nothing else.
#include "install/payload_folder.h"

#include <cstddef>
#include <cstring>

#include "product_name.h"

// Recognises a folder name by matching the fixed prefix, then reading two decimal numbers with a
// dot between them; the first number is handed back only when the whole name fits.
const char PAYLOAD_FOLDER_PREFIX[] = DESCRIBED_NAME "Setup.";

bool payloadFolderProcess(const char *name, uint32_t *pid) {
    const size_t prefixLength = sizeof PAYLOAD_FOLDER_PREFIX - 1;
    if (std::strncmp(name, PAYLOAD_FOLDER_PREFIX, prefixLength) != 0) return false;
    const char *at = name + prefixLength;
    uint32_t numbers[2] = {0, 0};
    for (int part = 0; part < 2; ++part) {
        const char *digits = at;
        while (*at >= '0' && *at <= '9') {
            const uint32_t digit = uint32_t(*at - '0');
            // Tested before the multiplication, so the number cannot wrap: after 429496729 a digit
            // 5 still fits in 32 bits and a digit 6 is refused.
            if (numbers[part] > (0xFFFFFFFFu - digit) / 10) return false;
            numbers[part] = numbers[part] * 10 + digit;
            ++at;
        }
        const size_t count = size_t(at - digits);
        // The setup writes no leading zero, so "007" is somebody else's name.
        if (count == 0 || (count > 1 && digits[0] == '0')) return false;
        if (part == 0 && *at++ != '.') return false;
    }
    if (*at != 0) return false;
    if (pid) *pid = uint32_t(numbers[0]);
    return true;
}
