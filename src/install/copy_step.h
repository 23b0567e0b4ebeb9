// The copy step's portable texts: the line shown for a row and the failure
// report built from its two paths, and the heading of the list of files a
// roll-back could not remove.
#pragma once
#include <cstddef>

inline constexpr char COPY_LINE_FORMAT[] = "FROM: %s  TO: %s";
// The two paths go in with their lengths, so that either can be cut.
inline constexpr char COPY_FAILURE_FORMAT[] = "Unable to copy a file:\nFrom=%.*s\nTo=%.*s\nProgram will exit";
// The list under it is written with listUnremovedFile (state/text.h).
inline constexpr char UNREMOVED_FILES_HEADING[] = "These installed files could not be removed:";

// The failure report with both paths. When the paths together do not fit,
// the longer one is cut so that the report keeps its last line.
void formatCopyFailure(char *dest, size_t size, const char *from, const char *to);
