// The sample product's music player library. This stand-in only reads MPEG
// audio frame headers: the size of the frame a header starts.
#include <windows.h>

extern "C" {

__declspec(dllexport) int playMp3Version() { return 0x0100; }

// Bytes of the MPEG-1 Layer III frame that starts with `header`, or 0 when
// the four bytes are not such a frame header.
__declspec(dllexport) int playMp3FrameSize(const unsigned char *header) {
    static const int kilobits[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[4] = {44100, 48000, 32000, 0};
    if (!header || header[0] != 0xFF || (header[1] & 0xFE) != 0xFA) return 0;
    const int bitrate = kilobits[header[2] >> 4] * 1000;
    const int rate = rates[(header[2] >> 2) & 3];
    if (!bitrate || !rate) return 0;
    return 144 * bitrate / rate + ((header[2] >> 1) & 1);
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
