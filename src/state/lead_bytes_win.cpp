// The lead-byte table filled from the platform's ANSI code page.
#include <windows.h>

#include "state/lead_bytes.h"

void loadLeadBytes() {
    CPINFO info = {};
    if (GetCPInfo(CP_ACP, &info)) setLeadByteRanges(info.LeadByte, sizeof info.LeadByte);
    else setLeadByteRanges(nullptr, 0);
}
