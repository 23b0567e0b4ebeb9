// Reading a REG_BINARY value into a fixed buffer.
#include "state/registry_bytes_win.h"

LONG readRegistryBytes(HKEY key, const char *name, uint8_t *dest, DWORD *size) {
    DWORD type = 0;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, dest, size);
    if (result == ERROR_SUCCESS && type != REG_BINARY) result = ERROR_INVALID_DATATYPE;
    if (result != ERROR_SUCCESS) *size = 0;
    return result;
}
