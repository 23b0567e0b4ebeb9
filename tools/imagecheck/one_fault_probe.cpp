// A GUI program for Windows 95 that differs from a sound image in one fault only,
// chosen when it is built: the image check must name that fault and nothing else.
#include <windows.h>

#include <shellapi.h>

//   PROBE_OUTSIDE   imports SHELL32, a DLL outside the safe set, statically
//   PROBE_NEWER     imports MoveFileExA, which the 95 family's KERNEL32 lacks
//   neither         sound code; built without the manifest resource

extern "C" void probeEntry() {
    UINT code = GetVersion() == 0 ? 1 : 0;
#if defined(PROBE_OUTSIDE)
    if (ShellExecuteA(nullptr, nullptr, "", nullptr, nullptr, SW_SHOWNA) == nullptr) code = 2;
#elif defined(PROBE_NEWER)
    if (!MoveFileExA("", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) code = 2;
#endif
    ExitProcess(code);
}
