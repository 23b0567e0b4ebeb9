// The copy step's texts that are built from paths: the failure report and
// the list of files a cancellation could not remove. Portable.
#pragma once
#include <cstddef>

constexpr char COPY_LINE_FORMAT[] = "FROM: %s  TO: %s";
// The two paths go in with their lengths, so that either can be cut.
constexpr char COPY_FAILURE_FORMAT[] = "Unable to copy a file:\nFrom=%.*s\nTo=%.*s\nProgram will exit";
constexpr char UNREMOVED_FILES_HEADING[] = "These installed files could not be removed:";
constexpr char UNREMOVED_FILES_MORE[] = "\n...";

// The failure report with both paths. When the paths together do not fit,
// the longer one is cut so that the report keeps its last line.
void formatCopyFailure(char *dest, size_t size, const char *from, const char *to);

// Adds one path on a line of its own to the list that starts with
// UNREMOVED_FILES_HEADING. Room for UNREMOVED_FILES_MORE is always kept: the
// first path that does not fit ends the list with it and later ones are
// dropped. Returns false when the path was not listed.
bool listUnremovedFile(char *dest, size_t size, const char *path);
