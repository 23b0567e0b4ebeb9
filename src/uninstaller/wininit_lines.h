// The 95 family's WININIT.INI as the uninstaller reads it: where its [rename]
// section starts. Portable; no platform headers.
#pragma once
#include <cstddef>

// The offset just past the line of the "[rename]" header (matched in either
// letter case at the start of a line) in the first length bytes of content,
// which need not end in a NUL and are never read past; -1 when the file has
// no such section.
ptrdiff_t renameSectionBody(const char *content, size_t length);
