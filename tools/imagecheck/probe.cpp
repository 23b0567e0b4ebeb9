// A console program built for a newer system that asks more of it than
// Windows 95 has: the image check must name each of its faults.
#include <windows.h>

int main() {
    ULARGE_INTEGER available;
    BOOL measured = GetDiskFreeSpaceExA("C:\\", &available, nullptr, nullptr);
    return measured && GetModuleHandleW(nullptr) != nullptr ? 0 : 1;
}
