// The sample product's uninstaller, for now a placeholder: it says so and
// removes nothing.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    MessageBoxA(nullptr,
                "This is a placeholder for the Quelt uninstaller.\n"
                "It does not remove anything.",
                "Remove Quelt", MB_OK | MB_ICONINFORMATION);
    return 0;
}
