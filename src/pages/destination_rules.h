// What "Next" and the folder browser's "OK" say about the chosen directory:
// the folder name, the directory's form and length, then the drive. Portable.
#pragma once
#include <cstdint>

#include "product_name.h"
#include "state/owned_folder.h"
#include "state/windows_family.h"

// The verdicts in the order they are looked at.
enum DestinationVerdict {
    DESTINATION_OK,
    DESTINATION_NO_NAME,       // "You forget to select a directory"
    DESTINATION_BAD_NAME,      // a name the folder rules refuse, in the folder name or above it
    DESTINATION_TOO_LONG,      // a file or folder the copy makes would not fit the file functions
    DESTINATION_NOT_ON_DRIVE,  // not below a drive root: a share, or a relative base
    DESTINATION_NOT_OWNABLE,   // the rule for a folder of the product's own refuses it (state/owned_folder.h)
    DESTINATION_NOT_READY,     // the free-space query failed
    DESTINATION_NO_SPACE,      // less than REQUIRED_KB free
};

// browsePath and folderName joined by the length rule give the directory;
// measure is the family's way of counting its length (state/windows_family.h);
// owned is the verdict of the owned-folder rule on that directory, which only
// the platform can spell in all its forms.
DestinationVerdict judgeDestination(const char *browsePath, const char *folderName, bool driveNotReady,
                                    uint32_t freeKb, PathMeasure measure, OwnedVerdict owned);

inline constexpr char NO_DIRECTORY_TEXT[] = "You forget to select a directory";
inline constexpr char NO_SPACE_TEXT[] =
    "You do not have enough Free disk space on this drive for installation. Change the drive or remove some "
    "other program-s to free more disk space.";
inline constexpr char NOT_READY_TEXT[] = "The drive is not ready. Insert a disk into the drive or choose another drive.";
inline constexpr char PATH_TOO_LONG_TEXT[] =
    "The installation directory is too long: a file or folder that Setup makes in it would be longer than "
    "Windows allows. Choose a shorter directory.";
inline constexpr char NOT_ON_DRIVE_TEXT[] =
    "The installation directory must lie on a drive, such as C:\\Program files\\" DESCRIBED_NAME ". Choose a folder "
    "on a drive.";
