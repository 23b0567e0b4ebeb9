// The sample product's run-time library: which finger presses a key, as the
// keyboard map colours it.
#include <windows.h>

extern "C" {

__declspec(dllexport) int runlibVersion() { return 0x0100; }

// 0..3 the left hand from the little finger, 4 the thumbs, 5..8 the right
// hand from the index finger; -1 for a key that is not on the map.
__declspec(dllexport) int runlibFingerOfKey(int character) {
    static const char *const fingers[] = {"`1qaz", "2wsx", "3edc", "45rtfgvb", " ",
                                          "67yuhjnm", "8ik,", "9ol.", "0-=p[]\\;'/"};
    if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
    for (int finger = 0; finger < 9; ++finger)
        for (const char *key = fingers[finger]; *key; ++key)
            if (*key == character) return finger;
    return -1;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
