// The loader of the DLLs outside the safe set: the search restriction, the
// load by full path from the system directory and the first-call stand-ins.
#include "state/system_dlls_win.h"

#include "state/path_join.h"

namespace {

struct FunctionRow {
    SystemDll dll;
    const char *name;
};

enum FunctionSlot {
#define SYSTEM_FUNCTION_SLOT(dll, name, failure) SLOT_##name,
    SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_SLOT)
#undef SYSTEM_FUNCTION_SLOT
};

const char *const dllFiles[SYSTEM_DLL_COUNT] = {
#define SYSTEM_DLL_FILE(id, file) file,
    SYSTEM_DLLS(SYSTEM_DLL_FILE)
#undef SYSTEM_DLL_FILE
};

const FunctionRow functionRows[] = {
#define SYSTEM_FUNCTION_ROW(dll, name, failure) {SYSTEM_DLL_##dll, #name},
    SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_ROW)
#undef SYSTEM_FUNCTION_ROW
};

// Set once SetDefaultDllDirectories has made the system directory the whole
// search: a DLL loaded then finds its own imports there. Without it, a load
// by full path with the altered search order looks for them beside the DLL
// first, which is the system directory as well.
bool searchRestricted;

// The stand-ins of one function type: `failed` answers the failure; `first`
// looks the function up, points the table's pointer at what it found, and calls.
template <typename Function> struct StandIn;

template <typename Result, typename... Arguments> struct StandIn<Result(WINAPI *)(Arguments...)> {
    using Function = Result(WINAPI *)(Arguments...);
    template <auto failure> static Result WINAPI failed(Arguments...) { return Result(failure); }
    template <Function *pointer, int slot, auto failure> static Result WINAPI first(Arguments... arguments) {
        const FARPROC found = findSystemFunction(slot);
        *pointer = found ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found)) : failed<failure>;
        return (*pointer)(arguments...);
    }
};

}  // namespace

FARPROC findSystemFunction(int slot) {
    if (slot < 0 || slot >= SYSTEM_FUNCTION_COUNT) return nullptr;
    const HMODULE module = systemDllModule(functionRows[slot].dll);
    return module ? GetProcAddress(module, functionRows[slot].name) : nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
namespace systemDll {
#define SYSTEM_FUNCTION_DEFINITION(dll, name, failure)                                             \
    decltype(&::name) name =                                                                     \
        StandIn<decltype(&::name)>::first<&systemDll::name, SLOT_##name, failure>;
SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_DEFINITION)
#undef SYSTEM_FUNCTION_DEFINITION
}  // namespace systemDll
#pragma GCC diagnostic pop

void restrictDllSearch() {
    static bool done;
    if (done) return;
    done = true;
    // Looked up, not imported: the 95 family, NT 4 and Windows 2000 have
    // neither, XP and Vista without the update only the second.
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (!kernel) return;
    using SetDefaultDirectories = BOOL(WINAPI *)(DWORD);
    using SetDirectory = BOOL(WINAPI *)(LPCSTR);
    const auto setDefault = reinterpret_cast<SetDefaultDirectories>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        searchRestricted = true;
        return;
    }
    const auto setDirectory =
        reinterpret_cast<SetDirectory>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDllDirectoryA")));
    if (setDirectory) setDirectory("");
}

HMODULE systemDllModule(SystemDll dll) {
    static HMODULE modules[SYSTEM_DLL_COUNT];
    static bool tried[SYSTEM_DLL_COUNT];
    if (dll < 0 || dll >= SYSTEM_DLL_COUNT) return nullptr;
    if (tried[dll]) return modules[dll];
    tried[dll] = true;
    restrictDllSearch();
    char path[MAX_PATH + 16];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || !joinByLastChar(path, path, dllFiles[dll])) return nullptr;
    modules[dll] = LoadLibraryExA(path, nullptr, searchRestricted ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
    return modules[dll];
}

void loadSystemDlls() {
    restrictDllSearch();
    for (int dll = 0; dll < SYSTEM_DLL_COUNT; ++dll) systemDllModule(static_cast<SystemDll>(dll));
}
