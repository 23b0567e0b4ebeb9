// Registration: the uninstall entry and the application-path entry of the
// product under HKEY_LOCAL_MACHINE. Windows side.
#pragma once

// Writes the entries from installDir and shortcutDir and leaves the uninstall
// command in targetPath. Returns the REGISTERED_* bits of the entries whose
// key and every value were written.
unsigned registerProduct();
