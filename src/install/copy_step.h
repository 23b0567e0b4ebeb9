// The copy step's portable rules: the texts built from paths, the form of
// its own temporary folder's name, and how a resolved path betrays a link.
#pragma once
#include <cstddef>
#include <cstdint>

#include "product_name.h"

inline constexpr char COPY_LINE_FORMAT[] = "FROM: %s  TO: %s";
// The two paths go in with their lengths, so that either can be cut.
inline constexpr char COPY_FAILURE_FORMAT[] = "Unable to copy a file:\nFrom=%.*s\nTo=%.*s\nProgram will exit";
inline constexpr char UNREMOVED_FILES_HEADING[] = "These installed files could not be removed:";
inline constexpr char UNREMOVED_FILES_MORE[] = "\n...";

// The failure report with both paths. When the paths together do not fit,
// the longer one is cut so that the report keeps its last line.
void formatCopyFailure(char *dest, size_t size, const char *from, const char *to);

// Adds one path on a line of its own to the list that starts with
// UNREMOVED_FILES_HEADING. Room for UNREMOVED_FILES_MORE is always kept: the
// first path that does not fit ends the list with it and later ones are
// dropped. Returns false when the path was not listed.
bool listUnremovedFile(char *dest, size_t size, const char *path);

// The setup's own folder for payload files in the temporary directory:
// "<name>Setup.<process id>.<n>" ("QueltSetup.12.0" for the sample), both numbers in decimal as the setup writes
// them. True only for a name of exactly that form; pid receives the process id.
inline constexpr char PAYLOAD_FOLDER_PREFIX[] = DESCRIBED_NAME "Setup.";
bool payloadFolderProcess(const char *name, uint32_t *pid);

// Whether an entry resolves to where its name says: resolved is the platform's
// final path of the entry, resolvedFolder that of the folder it was named in,
// name its own name. Both may carry the "\\?\" or "\\?\UNC\" prefix. An
// entry that resolves anywhere else is reached through a link (or a junction)
// at the entry itself; a link higher up moves the folder and the entry alike.
bool resolvesInPlace(const char *resolved, const char *resolvedFolder, const char *name);
