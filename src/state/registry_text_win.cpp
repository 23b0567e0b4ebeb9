// Reading a REG_SZ value into a fixed buffer, always terminated; the setup
// and its uninstaller both read their entries through it.
#include "state/registry_text_win.h"

bool readRegistryText(HKEY key, const char *name, char *dest, DWORD size) {
    DWORD type = 0;
    // One byte is kept back for the terminator a value may lack.
    DWORD got = size - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(dest), &got) != ERROR_SUCCESS ||
        type != REG_SZ) {
        dest[0] = 0;
        return false;
    }
    dest[got < size ? got : size - 1] = 0;
    return true;
}
