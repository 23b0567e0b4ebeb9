// The one rule for "an absolute directory", shared by the destination page,
// the proposal of an earlier installation and the uninstaller. Portable.
#pragma once
#include <cstddef>

// The longest directory the ANSI CreateDirectoryA makes: fewer than
// MAX_PATH - 12 (248) characters, so that an 8.3 name still fits below it.
constexpr size_t MAX_FOLDER_PATH_LENGTH = 247;

// A drive path (X:\name\...) with at least one component below the drive
// root, each component a valid folder name (state/folder_name.h), no empty
// component, no closing "\" and at most MAX_FOLDER_PATH_LENGTH characters (a
// double-byte character counting once). Not a drive root, not relative
// (C:name, \name, name), not a device or long-path prefix (\\?\, \\.\), and
// not a share (\\server\share\...): the setup measures the free space of a
// drive and installs only on one, so the uninstaller takes nothing else.
bool isAbsoluteDirectory(const char *path);
