// The one loader of every DLL outside the safe set: each is loaded by its full
// path in the system directory, and each function the programs take from it stands below.
#pragma once
#include <windows.h>

#include <commctrl.h>
#include <lzexpand.h>
#include <ntsecapi.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

// The safe set, the only DLLs a program of this tree imports statically:
// KERNEL32, USER32, GDI32 and ADVAPI32. On every NT release they are
// KnownDLLs, which the loader takes from the system directory before it looks
// anywhere else, and so are their own imports (the system resolves a known
// DLL's dependencies from the system directory too); on the 95 family the
// first three are the 32-bit half of the system core, mapped into every
// process before a program's imports are looked at, and ADVAPI32 is on that
// family's KnownDLLs list. Every other DLL is a KnownDLL on some releases and
// not on others (COMCTL32 on none, LZ32 not from Windows 7 on), so a copy
// beside the program or in the current directory would win: those are loaded
// here, by full path, and never imported. ADVAPI32 and
// KERNEL32 stand here for the functions looked up in them. MSIMG32 and
// UXTHEME have no function here: the system's DLLs load them by bare name
// after the programs have started (the window manager loads the theme DLL as
// it draws the first window, and the theme DLL imports MSIMG32 delayed, which
// ignores the search restriction on some platforms); where the search cannot
// be restricted at all, such a load looks beside the program first. Loaded
// here first, and first of all (loading COMCTL32 makes the window manager
// load the theme DLL), they are what those loads find. Either may be missing
// (the 95 family has no UXTHEME): the load is then simply not made.
#define SYSTEM_DLLS(D)               \
    D(UXTHEME, "uxtheme.dll")        \
    D(MSIMG32, "msimg32.dll")        \
    D(COMCTL32, "comctl32.dll")      \
    D(KERNEL32, "kernel32.dll")      \
    D(LZ32, "lz32.dll")              \
    D(OLE32, "ole32.dll")            \
    D(SHELL32, "shell32.dll")        \
    D(ADVAPI32, "advapi32.dll")

// Every function taken from those DLLs: its DLL, its name as the system's
// headers declare it, and what a call answers when the DLL or the function is
// missing (the failure the caller already handles). The LZ functions come from
// LZ32 everywhere: the NT family has them in KERNEL32 too, the 95 family only
// in LZ32. SHGetSpecialFolderPathA arrived with the 4.71 shell, MoveFileExA is
// missing from the 95 family: both may be missing, and the callers take that failure.
// SetDefaultDllDirectories and GetFinalPathNameByHandleA arrived with Vista
// (the first with an update), SetDllDirectoryA with XP SP1, SystemFunction036
// (the platform's random numbers) with XP.
#define SYSTEM_FUNCTIONS(F)                                \
    F(COMCTL32, InitCommonControls, 0)                     \
    F(COMCTL32, ImageList_Create, nullptr)                 \
    F(COMCTL32, ImageList_ReplaceIcon, -1)                 \
    F(KERNEL32, MoveFileExA, FALSE)                        \
    F(LZ32, LZInit, LZERROR_BADINHANDLE)                   \
    F(LZ32, LZCopy, LZERROR_BADINHANDLE)                   \
    F(LZ32, LZClose, 0)                                    \
    F(OLE32, CoInitialize, E_FAIL)                         \
    F(OLE32, CoCreateInstance, REGDB_E_CLASSNOTREG)        \
    F(OLE32, CoUninitialize, 0)                            \
    F(SHELL32, ShellExecuteA, nullptr)                     \
    F(SHELL32, ShellExecuteExA, FALSE)                     \
    F(SHELL32, SHGetSpecialFolderPathA, FALSE)             \
    F(KERNEL32, SetDefaultDllDirectories, FALSE)           \
    F(KERNEL32, SetDllDirectoryA, FALSE)                   \
    F(KERNEL32, GetFinalPathNameByHandleA, 0)              \
    F(ADVAPI32, SystemFunction036, FALSE)

// Call sites write systemDll::ImageList_Create(...). Each pointer starts at a
// stand-in that loads the DLL and looks the function up on the first call,
// then points at the function itself, or at a stand-in that answers the failure.
// The pointers stand one after another in the table's order, so that a
// slot's number finds its pointer without a table of their addresses.
struct SystemFunctionPointers {
#define SYSTEM_FUNCTION_MEMBER(dll, name, failure) decltype(&::name) name;
    SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_MEMBER)
#undef SYSTEM_FUNCTION_MEMBER
};
extern SystemFunctionPointers systemFunctionPointers;
namespace systemDll {
#define SYSTEM_FUNCTION_POINTER(dll, name, failure) inline decltype(&::name) &name = systemFunctionPointers.name;
SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_POINTER)
#undef SYSTEM_FUNCTION_POINTER
}  // namespace systemDll

// Restricts the DLL search of this process to the system directory where the
// platform can (SetDefaultDllDirectories), else takes the current directory
// out of it (SetDllDirectoryA); neither exists on the 95 family and older NT.
// The loader calls it before its first load, so that every user of the table
// gets it. Later calls do nothing.
void restrictDllSearch();

// The programs' entry point, first thing: restricts the search and loads
// every DLL of the table from the system directory. A DLL already in the
// process is what any later load by its bare name gets, so a DLL of the
// system that loads one of these by name (a delayed import, which on some
// platforms ignores the restriction) cannot reach a copy beside the program.
void loadSystemDlls();

// The module of one of the table's DLLs, loaded from the system directory on
// the first call; null when it cannot be loaded.
enum SystemDll {
#define SYSTEM_DLL_ENUM(id, file) SYSTEM_DLL_##id,
    SYSTEM_DLLS(SYSTEM_DLL_ENUM)
#undef SYSTEM_DLL_ENUM
    SYSTEM_DLL_COUNT
};
HMODULE systemDllModule(SystemDll dll);

// Row slot of the function table (0 to SYSTEM_FUNCTION_COUNT - 1) as its DLL
// has it, null when missing: what the first call of that row finds.
// Callers that must tell "missing" from a failed call ask with
// SYSTEM_FUNCTION_<name>.
enum SystemFunctionSlot {
#define SYSTEM_FUNCTION_SLOT(dll, name, failure) SYSTEM_FUNCTION_##name,
    SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_SLOT)
#undef SYSTEM_FUNCTION_SLOT
    SYSTEM_FUNCTION_COUNT
};
FARPROC findSystemFunction(int slot);

// The test switch, so that the fallbacks of older systems run on a newer one:
// a function of the table named in the image after LOADER_SWITCH_MARKER
// (names separated by blanks) is answered as missing. A built image holds the
// marker and nothing after it, so no shipped program reaches the switch: only
// a changed copy of the image does, and whoever can change the image can
// change its code as well. The end-to-end suite and the loader's tests write
// the names into copies of the programs.
#define LOADER_SWITCH_MARKER "loader test switch, missing:"
constexpr int LOADER_SWITCH_SIZE = 160;
