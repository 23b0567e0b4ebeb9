// The destination page's proposal of an earlier installation. Windows side.
#pragma once

// When the uninstall entry names a directory that still exists, browsePath and
// folderName become its two pieces and its drive the selected one, with its
// free space. Otherwise nothing changes and the page proposes its default.
void proposeEarlierInstallation();
