// What the disk holds where a typed directory would be made. Windows side.
#pragma once
#include <cstddef>

// The shallowest of dir's parents below its root, or dir itself, that is
// there as a file rather than a folder (C:\afile.txt for C:\afile.txt\Quelt),
// into found; false (found emptied) when there is none.
bool findFileInPath(const char *dir, char *found, size_t size);
