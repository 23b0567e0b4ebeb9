// Generates the setup program's artwork deterministically: the page picture
// (556 x 384, 8 bits per pixel) and the four icons (16 colours).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace {

void put16(std::vector<uint8_t> &out, uint32_t value) {
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}
void put32(std::vector<uint8_t> &out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putInfoHeader(std::vector<uint8_t> &out, int width, int height, int bits, uint32_t imageSize, int colours) {
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits));
    put32(out, 0);  // BI_RGB
    put32(out, imageSize);
    put32(out, 0);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(colours));
    put32(out, 0);
}

bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool whole = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && whole;
}

// A 5 x 7 block font for the banner's letters.
struct Glyph {
    char letter;
    const char *rows[7];
};
const Glyph glyphs[] = {
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

// Palette of the page picture: 0-63 a ramp from black to bright blue, 64-127
// a ramp from blue to pale blue, 128 white, 129 gold; the rest black.
std::vector<uint8_t> pagePicture() {
    const int width = 556, height = 384;
    const int stride = (width + 3) & ~3;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height, 0);  // top-down while drawing
    auto set = [&](int x, int y, uint8_t index) {
        if (x >= 0 && x < width && y >= 0 && y < height) pixels[static_cast<size_t>(y) * stride + x] = index;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            uint8_t index;
            if (edge < 14) {
                index = static_cast<uint8_t>(30 + edge * 2);  // the blue frame, brighter inwards
            } else if (y >= 14 && y < 34) {
                index = static_cast<uint8_t>(20 + (y - 14));  // the title banner, above the text box
            } else if (x >= 30 && x < width - 30 && y >= 66 && y < 318) {
                index = static_cast<uint8_t>(96 + (y - 66) / 16);  // the lighter middle panel
            } else {
                index = static_cast<uint8_t>(12 + (y * 8) / height);  // the dark body
            }
            set(x, y, index);
        }
    }
    const char title[] = "QUELT SETUP";
    const int scale = 2, advance = 6 * scale;
    int left = (width - static_cast<int>(strlen(title)) * advance) / 2;
    for (size_t c = 0; c < strlen(title); ++c) {
        for (const Glyph &glyph : glyphs) {
            if (glyph.letter != title[c]) continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (glyph.rows[row][col] == '#')
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx) {
                                int x = left + static_cast<int>(c) * advance + col * scale + dx;
                                int y = 17 + row * scale + dy;
                                set(x + 2, y + 2, 4);  // shadow
                                set(x, y, 129);
                            }
        }
    }

    std::vector<uint8_t> out;
    uint32_t imageSize = static_cast<uint32_t>(stride * height);
    uint32_t offset = 14 + 40 + 256 * 4;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + imageSize);
    put32(out, 0);
    put32(out, offset);
    putInfoHeader(out, width, height, 8, imageSize, 256);
    for (int i = 0; i < 256; ++i) {
        uint8_t r = 0, g = 0, b = 0;
        if (i < 64) {
            b = static_cast<uint8_t>(i * 4);
            g = static_cast<uint8_t>(i);
        } else if (i < 128) {
            int t = i - 64;
            r = static_cast<uint8_t>(40 + t * 2);
            g = static_cast<uint8_t>(70 + t * 2);
            b = 220;
        } else if (i == 128) {
            r = g = b = 255;
        } else if (i == 129) {
            r = 255;
            g = 214;
            b = 64;
        }
        out.push_back(b);
        out.push_back(g);
        out.push_back(r);
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y)  // stored bottom-up
        out.insert(out.end(), pixels.begin() + static_cast<long>(y) * stride,
                   pixels.begin() + static_cast<long>(y + 1) * stride);
    return out;
}

// The 16 colours of the icons: the standard VGA palette.
const uint8_t vga[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                            {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                            {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                            {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// An icon file with one image; '.' in the picture is transparent, a hex digit a colour.
std::vector<uint8_t> icon(int size, const std::vector<std::string> &picture) {
    const int xorStride = ((size * 4 + 31) / 32) * 4;
    const int andStride = ((size + 31) / 32) * 4;
    const uint32_t imageBytes = 40 + 16 * 4 + static_cast<uint32_t>((xorStride + andStride) * size);
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, 1);  // icon
    put16(out, 1);  // one image
    out.push_back(static_cast<uint8_t>(size));
    out.push_back(static_cast<uint8_t>(size));
    out.push_back(16);
    out.push_back(0);
    put16(out, 1);
    put16(out, 4);
    put32(out, imageBytes);
    put32(out, 6 + 16);
    putInfoHeader(out, size, size * 2, 4, static_cast<uint32_t>((xorStride + andStride) * size), 16);
    for (const auto &colour : vga) {
        out.push_back(colour[2]);
        out.push_back(colour[1]);
        out.push_back(colour[0]);
        out.push_back(0);
    }
    auto at = [&](int x, int y) -> int {
        char c = picture[static_cast<size_t>(y)][static_cast<size_t>(x)];
        if (c == '.') return -1;
        return c <= '9' ? c - '0' : c - 'A' + 10;
    };
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(static_cast<size_t>(xorStride), 0);
        for (int x = 0; x < size; ++x) {
            int colour = at(x, y);
            if (colour < 0) colour = 0;
            row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 ? colour : colour << 4);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(static_cast<size_t>(andStride), 0);
        for (int x = 0; x < size; ++x)
            if (at(x, y) < 0) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// A folder of 16 x 16 in the given front and shade colours.
std::vector<std::string> folder(char front, char shade) {
    std::vector<std::string> rows = {
        "................", "................", "..0000..........", ".0FFFF0.........",
        "0FFFFFF00000000.", "0FFFFFFFFFFFFF0.", "0FFFFFFFFFFFFF0.", "0FFFFFFFFFFFFF0.",
        "0FFFFFFFFFFFFF0.", "0FFFFFFFFFFFFF0.", "0FFFFFFFFFFFFF0.", "0FFFFFFFFFFFFF0.",
        "0SSSSSSSSSSSSS0.", "000000000000000.", "................", "................"};
    for (auto &row : rows)
        for (auto &c : row) {
            if (c == 'F') c = front;
            else if (c == 'S') c = shade;
        }
    return rows;
}

std::vector<std::string> upArrow() {
    return {"................", ".......00.......", "......0000......", ".....000000.....",
            "....00000000....", "...0000000000...", "..000000000000..", ".......00.......",
            ".......00.......", ".......00.......", ".......00.......", ".......00.......",
            ".......00.......", ".......00.......", ".......00.......", "................"};
}

// The setup icon: a blue box with a white band and a yellow arrow into it.
std::vector<std::string> setupIcon() {
    std::vector<std::string> rows(32, std::string(32, '.'));
    for (int y = 10; y < 30; ++y)
        for (int x = 4; x < 28; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = (y == 10 || y == 29 || x == 4 || x == 27) ? '0' : 'C';
    for (int x = 5; x < 27; ++x) rows[18][static_cast<size_t>(x)] = 'F';
    for (int y = 1; y < 16; ++y) {
        int half = y < 9 ? 2 : 16 - y;
        for (int x = 16 - half; x < 16 + half; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = 'B';
    }
    return rows;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: artwork OUTPUT_FOLDER\n");
        return 2;
    }
    std::string folderPath = argv[1];
    struct Output {
        const char *name;
        std::vector<uint8_t> bytes;
    } outputs[] = {
        {"plumex.bmp", pagePicture()},
        {"setup.ico", icon(32, setupIcon())},
        {"folder.ico", icon(16, folder('B', '3'))},
        {"up.ico", icon(16, upArrow())},
        {"newfolder.ico", icon(16, folder('A', '2'))},
    };
    for (const Output &output : outputs) {
        if (!writeFile(folderPath + "/" + output.name, output.bytes)) {
            fprintf(stderr, "artwork: cannot write %s/%s\n", folderPath.c_str(), output.name);
            return 1;
        }
    }
    return 0;
}
