// Start-up rules for the source directory. Portable.
#pragma once
#include <cstddef>

// Takes the argument string as the platform hands it to the entry point and
// writes the source directory into dest. A path cannot end in a blank:
// trailing blanks go first, then one pair of enclosing double quotes, then
// blanks that stood before the closing quote. Returns false, leaving dest
// empty, when the result would not fit in size bytes.
bool takeSourceDir(char *dest, size_t size, const char *arguments);

// A source directory shorter than 4 characters is cut after its second
// character, so a drive root such as D:\ becomes D:.
void shortenSourceRoot(char *sourceDir);

// The folder that holds the file path names, in place: cut at the last "\",
// which a drive root keeps (D:\SETUP.EXE gives D:\). A path without "\" stays.
void cutToFolder(char *path);

// The message that names the medium file that is missing.
inline constexpr char MISSING_MEDIUM_FORMAT[] = "A file of the setup medium is missing:\n%s\n\nSetup cannot continue.";
