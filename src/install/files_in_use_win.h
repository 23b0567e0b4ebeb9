// Before the run changes anything: the files of an earlier installation in
// the chosen directory that another program holds open, so that the copy
// never finds out at its row and has to roll back.
#pragma once
#include <cstddef>

#include "state/constants.h"

// The question's text when files are in use: the program to close, then the files.
inline constexpr char FILES_IN_USE_TEXT[] =
    "Setup cannot replace these files while they are in use. Close " DESCRIBED_NAME
    " and every program that uses these files, then choose Retry:";

// Lists into dest, after FILES_IN_USE_TEXT, every file at a row's place in
// dir that exists and could not be opened for deletion without sharing (as a
// running program's file refuses). False, dest holding the heading alone,
// when every such file is free. A link at a row's place is not opened: the
// copy refuses it by itself.
bool listFilesInUse(const char *dir, char *dest, size_t size);
