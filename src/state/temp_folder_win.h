// A folder made new in the temporary directory, under a name no folder there
// has yet: the setup's payload folder and the uninstaller's temporary copy
// are made so, and nothing already there is ever taken over.
#pragma once
#include <cstddef>

// Makes "<temporary directory><prefix><process id>.<n>" for the first n from
// 0 up whose name is free (CreateDirectoryA fails on a name that exists, so
// nobody else can have prepared the folder or anything in it) and writes its
// path into dest. False, dest emptied, when the temporary directory is not
// known, the path does not fit, a name cannot be made for another reason than
// being taken, or 100 names are all taken.
bool makeFreshTempFolder(char *dest, size_t size, const char *prefix);

// The temporary directory as the system names it, with its closing "\";
// false, dir emptied, when it is not known or longer than MAX_PATH.
constexpr size_t TEMP_DIRECTORY_SIZE = 261;  // MAX_PATH + 1
bool readTempDirectory(char (&dir)[TEMP_DIRECTORY_SIZE]);
