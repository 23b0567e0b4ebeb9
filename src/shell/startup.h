// Start-up rules for the source directory. Portable.
#pragma once
#include <cstddef>

// Takes the argument string as the platform hands it to the entry point and
// writes the source directory into dest: one pair of enclosing double quotes
// is removed, everything else (trailing blanks included) is kept. Returns
// false, leaving dest empty, when the result would not fit in size bytes.
bool takeSourceDir(char *dest, size_t size, const char *arguments);

// A source directory shorter than 4 characters is cut after its second
// character, so a drive root such as D:\ becomes D:.
void shortenSourceRoot(char *sourceDir);
