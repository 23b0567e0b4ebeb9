// The argument string a program's WinMain receives, taken from the whole
// command line as the C runtime's start-up would hand it over. Portable.
#pragma once

// What follows the program's name and the blanks after it. The name runs to
// the first blank outside double quotes; bytes from 0x80 on are never blanks,
// and no trail byte of a double-byte code page is a blank or a quote.
const char *commandTail(const char *commandLine);
