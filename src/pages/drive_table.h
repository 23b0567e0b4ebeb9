// The drive table's rules: walking the platform's list of drive roots, which
// drive is selected, and free space in units of 1000 bytes. Portable.
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/constants.h"

// Room for the root of every drive letter ("X:\" and its NUL) and the empty
// string that ends the list: the longest list the platform can report.
constexpr size_t DRIVE_STRINGS_SIZE = DRIVE_TABLE_SIZE * 4 + 1;

// The largest free space freeKb can hold; a larger quotient is held here.
constexpr uint32_t MAX_FREE_KB = 4294967295u;

// Reads the NUL-terminated roots in the first listLength characters of list
// into roots, upper-cased, and returns how many it took. Stops at the empty
// string that ends the list, at capacity entries, or at listLength; a root
// too long for an entry, and a last root that lacks its terminator within
// listLength, are left out rather than cut.
int readDriveRoots(const char *list, size_t listLength, char (*roots)[DRIVE_ROOT_SIZE], int capacity);

// Index of the first entry that starts with letter (compared upper-cased), or -1.
int findDriveByLetter(const char (*roots)[DRIVE_ROOT_SIZE], int count, char letter);

// The drive the destination page starts on: C whenever there is one, otherwise
// the drive of the setup medium (sourceLetter), otherwise entry 0.
int chooseDrive(const char (*roots)[DRIVE_ROOT_SIZE], int count, char sourceLetter);

// The folder first proposed as the base on a drive: C:\Program files on
// drive C (the caller falls back to the root when that folder is missing),
// the drive's root on any other drive, so that the proposed directory is
// never a bare relative name.
const char *proposedBase(const char *root);

// Free space from a disk query: the 64-bit product of the three figures
// divided by 1000, the remainder dropped. A failed query gives 0, so that the
// space checks refuse it; a quotient beyond 32 bits is held at MAX_FREE_KB.
uint32_t freeKbFromQuery(bool succeeded, uint32_t sectorsPerCluster, uint32_t bytesPerSector,
                         uint32_t freeClusters);

// The checks of "Next" and "OK": exactly REQUIRED_KB passes.
bool hasRoomForInstall(uint32_t freeKb);

// The folder browser's free-space label: " Available: %lu KB, Required: %d KB".
bool formatFreeSpaceLabel(char *dest, size_t size, uint32_t freeKb);
