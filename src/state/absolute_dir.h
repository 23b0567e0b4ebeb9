// The one rule for "an absolute directory", shared by the destination page,
// the proposal of an earlier installation and the uninstaller. Portable.
#pragma once

// A drive path (X:\name\...) or a share (\\server\share\...), with at least
// one component below the drive root or the share, each component a valid
// folder name (state/folder_name.h), no empty component and no closing "\".
// Not a drive root, not relative (C:name, \name, name), not a device or
// long-path prefix (\\?\, \\.\). Double-byte characters are stepped over.
bool isAbsoluteDirectory(const char *path);
