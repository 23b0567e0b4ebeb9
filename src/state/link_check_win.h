// Whether a name on disk is a link, junction or anything else that leads
// elsewhere: the one test the copy step and the uninstaller both trust.
// Windows side; the rule for a resolved path is state/link_check.h.
#pragma once

// True for an entry at path that is a link or a junction. The attribute says
// so on Windows; Wine marks a link to a folder the same way but shows a link
// to a file as the file itself, and where the platform can resolve a handle's
// path (from Vista on, and Wine) an entry that resolves elsewhere than its own
// place is a link too. An entry that is there but cannot be looked at counts
// as one: nothing is written or removed where it is not known what stands. A
// missing entry is none (a dangling link is missing to the file functions).
bool isLinkEntry(const char *path);
