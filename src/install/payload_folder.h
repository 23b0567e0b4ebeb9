// The name of the setup's own folder for payload files in the temporary
// directory, by which a later setup knows one that an ended setup left.
// Portable; the folder itself is made and removed by the copy step.
#pragma once
#include <cstdint>

// "<name>Setup.<process id>.<n>" ("QueltSetup.12.0" for the sample), both
// numbers in decimal as the setup writes them.
extern const char PAYLOAD_FOLDER_PREFIX[];
// True only for a name of exactly that form; pid receives the process id.
bool payloadFolderProcess(const char *name, uint32_t *pid);
