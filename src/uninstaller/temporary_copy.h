// The uninstaller's temporary copy, which finishes a removal started with a
// question: the names of its folder and file, and the command that starts it.
// Portable.
#pragma once
#include <cstddef>
#include <cstdint>

// The copy lies in a folder made new in the temporary directory,
// "removeapp.PID.N", and is the only file there, "removeapp-PID.exe"; PID is
// the process that made it (the uninstaller started from the installation).
inline constexpr char TEMP_FOLDER_PREFIX[] = "removeapp.";
inline constexpr char TEMP_COPY_PREFIX[] = "removeapp-";

// The command line of the temporary copy: its quoted path, /W:handle and /S
// when quiet. False, dest emptied, when it does not fit.
bool buildFinishCommand(char *dest, size_t size, const char *copyPath, uint32_t handle, bool quiet);
// The copy's path in its folder (state/temp_folder_win.h makes the folder).
bool buildTempCopyPath(char *dest, size_t size, const char *folder, unsigned long processId);
// Whether a bare name is a copy's folder name exactly as it is made ("removeapp.12.0": decimal numbers without leading zeros, either
// letter case in the prefix, nothing more); pid receives the number of the
// process that made it.
bool temporaryCopyFolderProcess(const char *name, uint32_t *pid);
// Whether a bare name is the copy's file name for that process
// ("removeapp-12.exe", either letter case).
bool isTemporaryCopyName(const char *name, uint32_t pid);
// The name of the kernel object that the uninstaller makes for its copy's
// folder and the copy inherits: while it exists, the folder is in use.
bool buildCopyGuardName(char *dest, size_t size, const char *folderName);
