// The loader of the DLLs outside the safe set: the search restriction, the
// load by full path from the system directory and the first-call stand-ins.
#include "state/system_dlls_win.h"

#include <cstring>

#include "state/path_join.h"

namespace {

// The table's names one after another, each ended by its zero: no
// address of a name for the loader to relocate.
const char dllFiles[] =
#define SYSTEM_DLL_FILE(id, file) file "\0"
    SYSTEM_DLLS(SYSTEM_DLL_FILE)
#undef SYSTEM_DLL_FILE
    ;

const unsigned char functionDlls[] = {
#define SYSTEM_FUNCTION_DLL(dll, name, failure) SYSTEM_DLL_##dll,
    SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_DLL)
#undef SYSTEM_FUNCTION_DLL
};

const char functionNames[] =
#define SYSTEM_FUNCTION_NAME(dll, name, failure) #name "\0"
    SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_NAME)
#undef SYSTEM_FUNCTION_NAME
    ;

// The name at a slot of one of the lists above.
const char *nameAt(const char *names, int slot) {
    while (slot-- > 0) names += std::strlen(names) + 1;
    return names;
}

// Set once SetDefaultDllDirectories has made the system directory the whole
// search: a DLL loaded then finds its own imports there. Without it, a load
// by full path with the altered search order looks for them beside the DLL
// first, which is the system directory as well.
bool searchRestricted;

// The stand-ins that answer a failure, one for each function type and failure.
template <typename Function> struct StandIn;

template <typename Result, typename... Arguments> struct StandIn<Result(WINAPI *)(Arguments...)> {
    template <auto failure> static Result WINAPI failed(Arguments...) { return Result(failure); }
};

}  // namespace

// Every pointer starts at a first-call stand-in of a few bytes: it pushes its
// slot and jumps to firstCall, which has the slot looked up (findSlot points
// the slot's pointer at what was found, or at the failure's stand-in) and
// then jumps there with the caller's arguments and return address as they
// came, so that one piece of code serves every function type. The stand-ins
// are made from the table in its order, so each pushes its own slot.
extern "C" {
#define SYSTEM_FUNCTION_FIRST(dll, name, failure) void firstCall_##name();
SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_FIRST)
#undef SYSTEM_FUNCTION_FIRST
__attribute__((used)) FARPROC WINAPI findSlot(int slot);
}

asm(".text\n"
    "_firstCall:\n"
    "\tcall _findSlot@4\n"
    "\tjmp *%eax\n"
    ".set firstCallSlot, 0\n"
#define SYSTEM_FUNCTION_FIRST(dll, name, failure)                                                  \
    ".globl _firstCall_" #name "\n_firstCall_" #name ":\n\tpushl $firstCallSlot\n\tjmp _firstCall\n" \
    ".set firstCallSlot, firstCallSlot + 1\n"
    SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_FIRST)
#undef SYSTEM_FUNCTION_FIRST
);

namespace {

// A pointer of the table seen as any function pointer, which it is.
typedef FARPROC __attribute__((may_alias)) AnyFunction;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
#pragma GCC diagnostic ignored "-Wcast-function-type"
// The stand-in that answers each slot's failure.
const FARPROC slotFailures[SYSTEM_FUNCTION_COUNT] = {
#define SYSTEM_FUNCTION_FAILURE_ROW(dll, name, failure) \
    reinterpret_cast<FARPROC>(StandIn<decltype(&::name)>::failed<failure>),
    SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_FAILURE_ROW)
#undef SYSTEM_FUNCTION_FAILURE_ROW
};
#pragma GCC diagnostic pop

// Volatile, so that the compiler cannot fold the empty list into the code:
// the test switch is the bytes of the image.
volatile char loaderSwitch[LOADER_SWITCH_SIZE] = LOADER_SWITCH_MARKER;

// Whether the test switch names this function.
bool switchedMissing(const char *name) {
    const int start = sizeof LOADER_SWITCH_MARKER - 1;
    for (int at = start; at < LOADER_SWITCH_SIZE && loaderSwitch[at];) {
        while (at < LOADER_SWITCH_SIZE && loaderSwitch[at] == ' ') ++at;
        int length = 0;
        while (at + length < LOADER_SWITCH_SIZE && loaderSwitch[at + length] && loaderSwitch[at + length] != ' ')
            ++length;
        if (length > 0 && std::strlen(name) == size_t(length)) {
            bool same = true;
            for (int i = 0; i < length && same; ++i) same = loaderSwitch[at + i] == name[i];
            if (same) return true;
        }
        at += length;
    }
    return false;
}

}  // namespace

FARPROC findSystemFunction(int slot) {
    if (slot < 0 || slot >= SYSTEM_FUNCTION_COUNT) return nullptr;
    const char *name = nameAt(functionNames, slot);
    if (switchedMissing(name)) return nullptr;
    const HMODULE module = systemDllModule(static_cast<SystemDll>(functionDlls[slot]));
    return module ? GetProcAddress(module, name) : nullptr;
}

FARPROC WINAPI findSlot(int slot) {
    const FARPROC found = findSystemFunction(slot);
    static_assert(sizeof(SystemFunctionPointers) == SYSTEM_FUNCTION_COUNT * sizeof(FARPROC), "one pointer a slot");
    AnyFunction *const pointer = reinterpret_cast<AnyFunction *>(&systemFunctionPointers) + slot;
    *pointer = found ? found : slotFailures[slot];
    return *pointer;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
#pragma GCC diagnostic ignored "-Wcast-function-type"
SystemFunctionPointers systemFunctionPointers = {
#define SYSTEM_FUNCTION_DEFINITION(dll, name, failure) reinterpret_cast<decltype(&::name)>(firstCall_##name),
    SYSTEM_FUNCTIONS(SYSTEM_FUNCTION_DEFINITION)
#undef SYSTEM_FUNCTION_DEFINITION
};
#pragma GCC diagnostic pop

void restrictDllSearch() {
    static bool done;
    if (done) return;
    done = true;
    // Through the table, whose KERNEL32 is the one already in the process:
    // the 95 family, NT 4 and Windows 2000 have neither, XP and Vista
    // without the update only the second.
    if (systemDll::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        searchRestricted = true;
        return;
    }
    systemDll::SetDllDirectoryA("");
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
    if (length == 0 || length >= MAX_PATH || !joinByLastChar(path, path, nameAt(dllFiles, dll))) return nullptr;
    modules[dll] = LoadLibraryExA(path, nullptr, searchRestricted ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
    return modules[dll];
}

void loadSystemDlls() {
    restrictDllSearch();
    for (int dll = 0; dll < SYSTEM_DLL_COUNT; ++dll) systemDllModule(static_cast<SystemDll>(dll));
}
