// The entry point of SETUP.EXE and the product's programs, which link without the
// C runtime: the DLL search is restricted and the loader's DLLs loaded before anything else.
#include <windows.h>

#include "state/command_line.h"
#include "state/system_dlls_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR arguments, int show);

// The constructors of static objects, as the linker lists them: a -1, the
// constructors, a null. The programs have none; one that is added runs as
// the runtime would run it, last listed first.
extern "C" void (*__CTOR_LIST__[])();

// Besides the constructors nothing needs the runtime's start-up: the C
// functions come from bare_runtime.cpp or through the loader's table, and the
// process ends with ExitProcess, so no destructor or exit handler is wanted.
extern "C" void programEntry() {
    loadSystemDlls();
    size_t constructors = 0;
    while (__CTOR_LIST__[constructors + 1]) ++constructors;
    while (constructors) __CTOR_LIST__[constructors--]();
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    const int code = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(commandTail(GetCommandLineA())),
                             show);
    ExitProcess(static_cast<UINT>(code));
}
