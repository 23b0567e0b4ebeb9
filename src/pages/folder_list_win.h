// The folder list shared by the folder browser and the Start Menu browser:
// its image list, its fill and its items.
#pragma once
#include <windows.h>

#include <cstddef>

#include "pages/folder_list.h"

// Lets the list view take Enter from the dialog manager, which would
// otherwise press the dialog's default button: Enter then opens the selected
// item as a double-click does.
void takeEnterInFolderList(HWND listView);

// Gives the list view its small-icon list of icons 201 to 203 and keeps their
// indexes in folderIcon, upIcon and newFolderIcon.
void createFolderImageList(HWND listView);

// Rebuilds the list from path (a buffer of pathSize bytes, extended by the
// search pattern while the folders are read and restored before return) and
// shows the path line in the dialog's edit for the mode (102 or 211), scrolled
// to its end. The first item takes the focus and the selection, so that the
// arrow keys start from it. The list view holds no items of its own (it has
// the owner-data style): the items of its last fill answer what it asks of
// them until the next fill or until it is destroyed.
void fillFolderList(HWND dialog, HWND listView, char *path, size_t pathSize, int mode);

LRESULT insertFolderItem(HWND listView, const char *text, int index, int image);
