// The rules a folder name must keep before the setup makes the folder: the
// names that would leave the product folder, that the file system refuses,
// or that name a device. Portable; double-byte characters are stepped over.
#pragma once
#include <cstddef>

// The one warning that states the rule, shown by "OK" and "Next".
inline constexpr char INVALID_NAME_TEXT[] =
    "A folder name may not be \".\" or \"..\", contain any of the characters \\ / : * ? \" < > |, consist of "
    "blanks only, end in a blank or a dot, or be a device name (CON, PRN, AUX, NUL, CLOCK$, CONIN$, CONOUT$, "
    "COM or LPT followed by one digit or superscript digit, also with an extension).";

// One folder name (no separators allowed). An empty name is not valid.
bool isValidFolderName(const char *name);
// The same for the first length bytes of name (a component of a path, not
// terminated there).
bool isValidFolderNameIn(const char *name, size_t length);

// Every component of path after its drive root (C:\ or C:) is a valid
// folder name; a path that has nothing after the root is not valid.
bool isValidFolderPath(const char *path);

// Every piece of text between separators (never a trail byte) is a valid
// folder name, and there is at least one: no empty piece, no closing "\".
bool areValidFolderNames(const char *text);
