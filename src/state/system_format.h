// The system C runtime's bounded formatter (_vsnprintf of msvcrt.dll), taken
// through the loader of state/system_dlls_win.h. Portable declaration.
#pragma once
#include <cstdarg>
#include <cstddef>

// As _vsnprintf: at most count bytes, -1 when cut (the text then unterminated),
// and -1 with an empty text when the runtime cannot be loaded.
int systemFormat(char *dest, size_t count, const char *format, va_list args);
