// A file measured and deleted through one handle: nothing can change it
// between the look at its bytes and its removal. Windows side; the sample
// product's uninstaller removes every installed file through it.
#pragma once
#include <windows.h>

#include <cstdint>

enum FileRemoval {
    FILE_REMOVED,      // it held the bytes and is gone (or was gone already)
    FILE_CHANGED,      // it holds other bytes, or is no plain file: it stays as it is
    FILE_NOT_REMOVED,  // it could not be opened for deletion (in use) or not deleted: it stays
};

// Opens the file for deletion with no sharing, reads its bytes through that
// handle, and deletes it through the same handle when they are size and
// crc32: with SetFileInformationByHandle where the system has it (Vista on),
// else with the native NtSetInformationFile that every NT release has. The
// 95 family has neither, nor a deletion access: there the file is first
// renamed to a name of its folder that nobody can foresee (a rename fails
// while another program holds the file), measured without sharing and
// deleted by that name; what that cannot cover is a program that finds the
// new name and opens it between the measuring handle's close and the delete.
FileRemoval removeMeasuredFile(const char *path, uint32_t size, uint32_t crc32, bool ninetyFive);
