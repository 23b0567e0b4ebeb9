// The pages' shared look through their real procedures: which control colour
// messages each page answers with the page brush and green on dark blue, and
// the page picture and coloured controls as they reach the screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pages/page_frame_win.h"
#include "res/resource.h"
#include "shell/message_maps.h"
#include "state/setup_state.h"

namespace {

// Two tests share one page frame. The first hands each dialog procedure a bare memory DC and reads
// the colours back from it, so it needs no window. The second shows the destination page, copies
// its painted client area and compares it with the decoded picture outside the child controls,
// then counts colours inside the edit and static controls. Picture and copy are both held top row
// first as COLORREF values, so they can be compared pixel by pixel.
constexpr COLORREF GREEN = RGB(0, 255, 0);
constexpr COLORREF DARK_BLUE = RGB(0, 0, 136);

// Both tests call this first, so either can run alone or in any order; the flag keeps a second
// call from creating the frame again in the same process.
void makeFrameOnce() {
    static bool made = false;
    if (made) return;
    setup.instance = GetModuleHandleA(nullptr);
    createPageFrame();
    made = true;
}

// The generated page picture, read from its file: width, height and one
// COLORREF per pixel, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
};

// Gives back a picture of width 0 when the file is missing or shorter than its two headers (14 +
// 40 = 54 bytes); the caller asserts on the width before using the pixels.
Picture readPicture() {
    std::string path = std::string("Z:") + QUELT_GEN_DIR + "/plumex.bmp";
    for (char &c : path)
        if (c == '/') c = '\\';
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture picture;
    if (file.size() < 54) return picture;
    // Little-endian read: bytes 36 04 00 00 give 0x436, or 1078. The top byte is widened to
    // unsigned first, because shifting 0x80 or more by 24 would overflow an int.
    auto at32 = [&](size_t offset) {
        const auto *b = reinterpret_cast<const unsigned char *>(file.data() + offset);
        return int32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
    };
    const int32_t bitsOffset = at32(10), headerSize = at32(14);
    picture.width = at32(18);
    picture.height = at32(22);  // positive: stored bottom-up, 8 bits per pixel
    // Stored rows are padded to a multiple of four bytes: a width of 5 takes 8 bytes, a width of 8
    // stays 8.
    const size_t stride = (size_t(picture.width) + 3) & ~size_t(3);
    const auto *palette = reinterpret_cast<const unsigned char *>(file.data() + 14 + headerSize);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Row y counts from the top, so with a height of 300 row 0 is stored row 299. The
            // unsigned type keeps indices 128 to 255 from turning negative and pointing before the
            // palette.
            const unsigned char index = file[bitsOffset + (picture.height - 1 - y) * stride + x];
            const unsigned char *entry = palette + 4 * index;  // blue, green, red, reserved
            picture.pixels.push_back(RGB(entry[2], entry[1], entry[0]));
        }
    }
    return picture;
}

// The page's client area as it was painted, copied into 32-bit pixels.
std::vector<COLORREF> clientPixels(HWND page, int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    // With four bytes a pixel the rows need no padding, so the loop below can read the bits as one
    // run of width * height values.
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HDC dc = GetDC(page);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP copy = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, copy);
    // Reading from the window's DC takes what stands on the screen, child controls included; the
    // colour counts of the edit and its label depend on that.
    BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    std::vector<COLORREF> pixels;
    const auto *bgrx = static_cast<const uint32_t *>(bits);
    // A DIB pixel holds red in the high byte and blue in the low one, a COLORREF the reverse:
    // 0x000088 becomes RGB(0, 0, 136). The masks drop the unused fourth byte, which would spoil
    // the comparison.
    for (int i = 0; i < width * height; ++i)
        pixels.push_back(RGB((bgrx[i] >> 16) & 0xFF, (bgrx[i] >> 8) & 0xFF, bgrx[i] & 0xFF));
    // The bitmap has to leave the DC before it can be deleted, and its bits go with it, so the
    // pixels are copied out first.
    SelectObject(memory, previous);
    DeleteObject(copy);
    DeleteDC(memory);
    ReleaseDC(page, dc);
    return pixels;
}

RECT childRect(HWND page, HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

BOOL CALLBACK collectChild(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND> *>(list)->push_back(child);
    return TRUE;
}

// Lets the page and its controls paint everything they were asked to.
void paintNow(HWND page) {
    // RDW_UPDATENOW has the painting done before the call returns; the loop then empties the queue
    // without waiting for new messages.
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

}  // namespace

TEST(PageLook, EachPageColoursTheControlsItsTablesName) {
    makeFrameOnce();
    const COLORREF untouchedText = RGB(1, 2, 3), untouchedBack = RGB(4, 5, 6);
    enum Answer { DEFAULT, PAGE_COLOURS };
    const struct {
        const char *page;
        DLGPROC procedure;
        UINT message;
        Answer answer;
    } cases[] = {
        {"agreement", agreementDialogProc, WM_CTLCOLOREDIT, DEFAULT},
        {"agreement", agreementDialogProc, WM_CTLCOLORSTATIC, DEFAULT},
        {"destination", destinationDialogProc, WM_CTLCOLOREDIT, PAGE_COLOURS},
        {"destination", destinationDialogProc, WM_CTLCOLORSTATIC, PAGE_COLOURS},
        {"copy", copyDialogProc, WM_CTLCOLOREDIT, PAGE_COLOURS},
        {"copy", copyDialogProc, WM_CTLCOLORSTATIC, DEFAULT},  // the progress bar keeps its black
        {"shortcut", shortcutDialogProc, WM_CTLCOLOREDIT, PAGE_COLOURS},
        {"shortcut", shortcutDialogProc, WM_CTLCOLORSTATIC, PAGE_COLOURS},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.page) + (c.message == WM_CTLCOLOREDIT ? " edit" : " static"));
        // The DC serves all cases, so both colours are reset each time. Otherwise the green left
        // by the copy page's edit would show up in its static case, which expects no change.
        SetTextColor(dc, untouchedText);
        SetBkColor(dc, untouchedBack);
        const INT_PTR result = c.procedure(nullptr, c.message, reinterpret_cast<WPARAM>(dc), 0);
        if (c.answer == PAGE_COLOURS) {
            EXPECT_EQ(result, reinterpret_cast<INT_PTR>(setup.pageBrush));
            EXPECT_EQ(GetTextColor(dc), GREEN);
            EXPECT_EQ(GetBkColor(dc), DARK_BLUE);
        } else {
            EXPECT_EQ(result, 0) << "left to the dialog manager";
            EXPECT_EQ(GetTextColor(dc), untouchedText);
            EXPECT_EQ(GetBkColor(dc), untouchedBack);
        }
    }
    DeleteDC(dc);
    LOGBRUSH brush = {};
    ASSERT_EQ(GetObjectA(setup.pageBrush, sizeof brush, &brush), int(sizeof brush));
    EXPECT_EQ(brush.lbColor, DARK_BLUE);
}

TEST(PageLook, ThePictureSitsUnscaledAtTheTopLeftAndTheControlsAreGreenOnDarkBlue) {
    makeFrameOnce();
    const Picture picture = readPicture();
    ASSERT_GT(picture.width, 0) << "the generated picture could not be read";
    HWND page = CreateDialogParamA(setup.instance, "IDD_DIR", nullptr, destinationDialogProc, 0);
    ASSERT_NE(page, nullptr);
    // The pixels are read from the screen, so the page must be visible and above other windows.
    // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE.
    SetWindowPos(page, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetDlgItemTextA(page, IDC_DIRECTORY, "C:\\Program files\\Quelt");
    paintNow(page);
    RECT client;
    GetClientRect(page, &client);
    const int width = client.right, height = client.bottom;
    const std::vector<COLORREF> shown = clientPixels(page, width, height);
    std::vector<HWND> children;
    EnumChildWindows(page, collectChild, reinterpret_cast<LPARAM>(&children));
    std::vector<RECT> covered;
    for (HWND child : children) covered.push_back(childRect(page, child));

    // Every pixel of the page that no control covers is the picture's pixel at
    // the same place (the page clips what lies beyond its client area).
    int compared = 0, differing = 0;
    for (int y = 0; y < height && y < picture.height; ++y) {
        for (int x = 0; x < width && x < picture.width; ++x) {
            bool underControl = false;
            for (const RECT &rect : covered) underControl |= PtInRect(&rect, POINT{x, y}) != FALSE;
            if (underControl) continue;
            ++compared;
            // Each side is indexed with its own width, as the page and the picture may differ in
            // size. The counter rises only on a mismatch: the first five are reported, the rest
            // only counted.
            if (shown[size_t(y) * width + x] != picture.pixels[size_t(y) * picture.width + x] && differing++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << shown[size_t(y) * width + x]
                              << ", the picture has " << picture.pixels[size_t(y) * picture.width + x];
        }
    }
    // Guards against an empty success: a tiny picture or controls covering the page would leave
    // few pixels to differ. A 400 by 300 client area needs at least 60001 compared.
    EXPECT_GT(compared, width * height / 2);
    EXPECT_EQ(differing, 0);

    // The edit and its label: the dark blue ground with green letters inside.
    for (HWND child : children) {
        char className[16] = "";
        GetClassNameA(child, className, sizeof className);
        const std::string kind = className;
        if (kind != "Edit" && kind != "Static") continue;
        SCOPED_TRACE(kind);
        RECT inner;
        // The client rectangle leaves out the control's border, whose colours would otherwise be
        // counted, while childRect takes the whole window.
        GetClientRect(child, &inner);
        MapWindowPoints(child, page, reinterpret_cast<POINT *>(&inner), 2);
        int ground = 0, letters = 0, all = 0;
        for (int y = inner.top; y < inner.bottom; ++y) {
            for (int x = inner.left; x < inner.right; ++x) {
                const COLORREF pixel = shown[size_t(y) * width + x];
                ground += pixel == DARK_BLUE;
                letters += pixel == GREEN;
                ++all;
            }
        }
        EXPECT_GT(ground, all / 2);
        EXPECT_GT(letters, 10);
    }
    DestroyWindow(page);
}
