// How a resolved path betrays a link: the portable half of the link test of
// state/link_check_win.h, which the setup and the uninstaller both use.
#pragma once

// Whether an entry resolves to where its name says: resolved is the platform's
// final path of the entry, resolvedFolder that of the folder it was named in,
// name its own name. Both may carry the "\\?\" or "\\?\UNC\" prefix. An
// entry that resolves anywhere else is reached through a link (or a junction)
// at the entry itself; a link higher up moves the folder and the entry alike.
bool resolvesInPlace(const char *resolved, const char *resolvedFolder, const char *name);
