// The control of the planted-DLL scenarios: a program that does what the three
// programs must never do, load a DLL by its bare name with the platform's
// default search, so that a planted copy beside it is the one it gets.
#include <windows.h>

// Its command line is the DLL's name; exit code 0 when the DLL was loaded.
// Built without the C runtime, so that it needs nothing but KERNEL32.
extern "C" void bareLoadEntry() {
    const char *line = GetCommandLineA();
    // The program's own name, quoted or not, and the blanks after it.
    if (*line == '"') {
        for (++line; *line && *line != '"'; ++line) {
        }
        if (*line) ++line;
    } else {
        while (*line && *line != ' ') ++line;
    }
    while (*line == ' ') ++line;
    ExitProcess(*line && LoadLibraryA(line) ? 0 : 1);
}
