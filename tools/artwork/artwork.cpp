// Generates the setup program's artwork deterministically: the page picture
// (556 x 384, 8 bits per pixel) and the four icons (16 colours).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Draws a page bitmap and several icons in memory from one heading line and built-in patterns,
// then saves them, or searches an existing bitmap for a text. File images are byte vectors built
// by appending little-endian numbers, so the order of the put calls is the layout of the file.
// Drawing and searching share writeTitle, so the search expects exactly the pixels the drawing
// lights. The two stay in step through the glyph table, LETTER and the two scales, and a change to
// one of these affects both. No mutable state is shared between the functions.
void put16(std::vector<uint8_t> &out, uint32_t value) {
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}
// Writes the low half first, so the bytes come out in little-endian order on a host of either
// endianness. 1078, which is 0x0436, becomes 36 04 00 00.
void put32(std::vector<uint8_t> &out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Appends exactly 40 bytes, the size announced in the first field; pagePicture and icon count on
// that when they compute offsets and sizes. A positive height means the rows follow bottom-up. For
// an icon the caller passes twice the visible height, because the colour rows and the mask rows
// are counted together.
void putInfoHeader(std::vector<uint8_t> &out, int width, int height, int bits, uint32_t imageSize, int colours) {
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits));
    put32(out, 0);  // BI_RGB
    put32(out, imageSize);
    // The two resolution fields stay zero, meaning no preferred pixels per metre.
    put32(out, 0);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(colours));
    put32(out, 0);
}

bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    // Binary mode matters: text mode on Windows would write an extra byte before every 0x0A in the
    // image.
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool whole = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts too, because buffered bytes may reach the disk only at closing and can
    // fail there.
    return fclose(file) == 0 && whole;
}

// A 5 x 7 block font for the banner's letters: every printable ASCII
// character the heading can hold (the heading is in capitals).
struct Glyph {
    char letter;
    // Seven rows from top to bottom, each five characters wide. writeTitle indexes them without a
    // check and treats '#' as lit and any other character as unlit.
    const char *rows[7];
};
// glyphOf searches this table from the start, so the order matters only if a character were
// entered twice: the first entry would win. There are no lower-case letters because glyphOf folds
// them to capitals.
const Glyph glyphs[] = {
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'"', {".#.#.", ".#.#.", ".#.#.", ".....", ".....", ".....", "....."}},
    {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
    {'$', {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."}},
    {'%', {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"}},
    {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'*', {".....", "..#..", "#.#.#", ".###.", "#.#.#", "..#..", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
    {';', {".....", ".##..", ".##..", ".....", ".##..", "..#..", ".#..."}},
    {'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
    {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'@', {".###.", "#...#", "....#", ".##.#", "#.#.#", "#.#.#", ".###."}},
    {'[', {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."}},
    {'\\', {".....", "#....", ".#...", "..#..", "...#.", "....#", "....."}},
    {']', {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."}},
    {'^', {"..#..", ".#.#.", "#...#", ".....", ".....", ".....", "....."}},
    {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
    {'`', {".#...", "..#..", "...#.", ".....", ".....", ".....", "....."}},
    {'{', {"...#.", "..#..", "..#..", ".#...", "..#..", "..#..", "...#."}},
    {'|', {"..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'}', {".#...", "..#..", "..#..", "...#.", "..#..", "..#..", ".#..."}},
    {'~', {".....", ".....", ".#...", "#.#.#", "...#.", ".....", "....."}},
};
// A character the font lacks: a box.
const Glyph box = {'?', {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"}};

// The result refers to a constant with static lifetime, so callers may keep the reference. Folding
// the case first makes both drawing and searching blind to case. Each char is looked up by itself,
// so a character encoded in several non-ASCII bytes shows as one box per byte.
const Glyph &glyphOf(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    for (const Glyph &glyph : glyphs)
        if (glyph.letter == letter) return glyph;
    return box;
}

constexpr int PICTURE_WIDTH = 556, PICTURE_HEIGHT = 384;
// Palette indexes. pictureHolds takes a pixel as lit only when it equals LETTER, so the background
// must stay clear of 129; the highest index pagePicture uses behind the text is 111.
constexpr uint8_t LETTER = 129, SHADOW = 4;
// The band covers rows 14 to 33. Letters at double size are 14 rows high and fill rows 17 to 30,
// and their shadow, two rows lower, ends at row 32, still inside the band.
constexpr int BANNER_TOP = 17;

// The banner's scale: twice the font where the heading fits the banner so.
int bannerScale(const std::string &title) { return static_cast<int>(title.size()) * 12 <= PICTURE_WIDTH - 40 ? 2 : 1; }

// Calls mark(x, y, lit) for every pixel of title written at left, top in the
// font at scale: lit for a letter's pixel, not lit for the space around it.
template <typename Mark>
void writeTitle(const std::string &title, int left, int top, int scale, Mark mark) {
    // Five font columns plus one empty column between letters. The loops stop at column 4, so mark
    // is not called for that gap: drawing leaves it alone and searching does not test it.
    const int advance = 6 * scale;
    for (size_t c = 0; c < title.size(); ++c) {
        const Glyph &glyph = glyphOf(title[c]);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        mark(left + static_cast<int>(c) * advance + col * scale + dx, top + row * scale + dy,
                             glyph.rows[row][col] == '#');
    }
}

// Palette of the page picture: 0-63 a ramp from black to bright blue, 64-127
// a ramp from blue to pale blue, 128 white, 129 gold; the rest black. The
// banner carries the heading (the product's name and "SETUP").
std::vector<uint8_t> pagePicture(const std::string &title) {
    const int width = PICTURE_WIDTH, height = PICTURE_HEIGHT;
    // Bitmap rows are padded to a multiple of four bytes. 556 is one already, so there is no
    // padding now, but a width of 557 would give 560.
    const int stride = (width + 3) & ~3;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height, 0);  // top-down while drawing
    // Drops pixels outside the picture. A long heading needs this: at single size 93 characters
    // take 558 pixels, so left becomes -1 and the first column would otherwise fall outside its
    // row.
    auto set = [&](int x, int y, uint8_t index) {
        if (x >= 0 && x < width && y >= 0 && y < height) pixels[static_cast<size_t>(y) * stride + x] = index;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Distance to the nearest border, 0 on the outermost pixels. It is tested first so
            // that the frame wins over the bands at the corners and sides; its indexes run from 30
            // to 56.
            int edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            uint8_t index;
            if (edge < 14) {
                index = static_cast<uint8_t>(30 + edge * 2);  // the blue frame, brighter inwards
            } else if (y >= 14 && y < 34) {
                index = static_cast<uint8_t>(20 + (y - 14));  // the title banner, above the text box
            } else if (x >= 30 && x < width - 30 && y >= 66 && y < 318) {
                // One step lighter every 16 rows: row 66 gives 96, and row 317 gives 96 + 251 / 16
                // = 111. These lie in the second ramp of the palette, above the dark body.
                index = static_cast<uint8_t>(96 + (y - 66) / 16);  // the lighter middle panel
            } else {
                // One step every 48 rows, which keeps the body between 12 and 19.
                index = static_cast<uint8_t>(12 + (y * 8) / height);  // the dark body
            }
            set(x, y, index);
        }
    }
    // The limit is 516 pixels: 43 characters at 12 pixels each just fit at double size, while 44
    // would need 528 and fall back to single size.
    const int scale = bannerScale(title);
    // Centres the heading, counting the empty column after the last letter. Ten characters at
    // double size take 120 pixels and start at column 218.
    const int left = (width - static_cast<int>(title.size()) * 6 * scale) / 2;
    // Single-size letters are only 7 rows high, so they move down three rows, to 20 through 26, to
    // stay near the middle of the band.
    const int top = BANNER_TOP + (scale == 1 ? 3 : 0);
    // The whole shadow is drawn before any letter. In the other order the shadow of one stroke
    // would overwrite lit pixels of the next, and pictureHolds would no longer find the heading.
    writeTitle(title, left, top, scale, [&](int x, int y, bool lit) {
        if (lit) set(x + 2, y + 2, SHADOW);
    });
    writeTitle(title, left, top, scale, [&](int x, int y, bool lit) {
        if (lit) set(x, y, LETTER);
    });

    std::vector<uint8_t> out;
    uint32_t imageSize = static_cast<uint32_t>(stride * height);
    // Pixel data starts after the 14-byte file header, the 40-byte info header and 256 palette
    // entries of four bytes: 1078.
    uint32_t offset = 14 + 40 + 256 * 4;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + imageSize);
    put32(out, 0);
    put32(out, offset);
    putInfoHeader(out, width, height, 8, imageSize, 256);
    // All 256 entries must be written, used or not, since both the offset above and the colour
    // count in the header promise them.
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
        // Palette entries are stored as blue, green, red and a zero byte.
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
    // Rows of both parts are rounded up to whole 32-bit units. For size 16 the colour rows need 64
    // bits, or 8 bytes, and the mask rows need 16 bits, padded to 4 bytes; for size 32 it is 16
    // and 4 bytes.
    const int xorStride = ((size * 4 + 31) / 32) * 4;
    const int andStride = ((size + 31) / 32) * 4;
    // Covers header, palette and both pixel parts, but not the directory before them. A 16-pixel
    // icon comes to 40 + 64 + 12 * 16 = 296 bytes.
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
    // The image follows the 6-byte file header and its single 16-byte directory entry.
    put32(out, 6 + 16);
    putInfoHeader(out, size, size * 2, 4, static_cast<uint32_t>((xorStride + andStride) * size), 16);
    for (const auto &colour : vga) {
        out.push_back(colour[2]);
        out.push_back(colour[1]);
        out.push_back(colour[0]);
        out.push_back(0);
    }
    // The picture must have at least size rows of size characters, because they are indexed
    // unchecked. Only capital hex digits work: 'B' gives 11, whereas 'b' would give 43, which does
    // not fit in four bits.
    auto at = [&](int x, int y) -> int {
        char c = picture[static_cast<size_t>(y)][static_cast<size_t>(x)];
        if (c == '.') return -1;
        return c <= '9' ? c - '0' : c - 'A' + 10;
    };
    // The colour rows come first and the mask rows after them, both from the bottom row up; the
    // format fixes this order.
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(static_cast<size_t>(xorStride), 0);
        for (int x = 0; x < size; ++x) {
            int colour = at(x, y);
            // A transparent pixel must have colour 0: its mask bit keeps the background, and the
            // colour is then combined with it by XOR, so any other value would tint it.
            if (colour < 0) colour = 0;
            // Two pixels share a byte, the left one in the high half. Colour 11 at x = 4 adds 0xB0
            // to byte 2, and at x = 5 it adds 0x0B to the same byte.
            row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 ? colour : colour << 4);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = size - 1; y >= 0; --y) {
        // One bit per pixel, leftmost in the highest bit, set where the picture is transparent. x
        // = 10 sets 0x80 >> 2 = 0x20 in byte 1.
        std::vector<uint8_t> row(static_cast<size_t>(andStride), 0);
        for (int x = 0; x < size; ++x)
            if (at(x, y) < 0) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// A folder of 16 x 16 in the given front and shade colours.
std::vector<std::string> folder(char front, char shade) {
    // F and S are placeholders here, not colours, while 0 is already the black outline. Both
    // replacements must be digits that icon understands; 'B' and '3' give a yellow folder with a
    // dark yellow lower edge.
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

// Black on transparent, in the same 16 by 16 form that folder returns, ready for icon.
std::vector<std::string> upArrow() {
    return {"................", ".......00.......", "......0000......", ".....000000.....",
            "....00000000....", "...0000000000...", "..000000000000..", ".......00.......",
            ".......00.......", ".......00.......", ".......00.......", ".......00.......",
            ".......00.......", ".......00.......", ".......00.......", "................"};
}

// The setup icon: a blue box with a white band and a yellow arrow into it.
std::vector<std::string> setupIcon() {
    // Later shapes overwrite earlier ones, so the box, the band and the arrow have to be drawn in
    // this order for the arrow to cover the box's top edge.
    std::vector<std::string> rows(32, std::string(32, '.'));
    for (int y = 10; y < 30; ++y)
        for (int x = 4; x < 28; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = (y == 10 || y == 29 || x == 4 || x == 27) ? '0' : 'C';
    for (int x = 5; x < 27; ++x) rows[18][static_cast<size_t>(x)] = 'F';
    for (int y = 1; y < 16; ++y) {
        // Half the width of the arrow at this row: a shaft four pixels wide in rows 1 to 8, then a
        // head that narrows from 14 pixels at row 9 to 2 pixels at row 15, three rows above the
        // white band.
        int half = y < 9 ? 2 : 16 - y;
        for (int x = 16 - half; x < 16 + half; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = 'B';
    }
    return rows;
}


// Whether the picture (a bitmap file, or the DIB a resource holds) shows text
// in the banner's font at either scale, anywhere: every letter pixel lit and
// every other pixel of its cells not. 0 when it does, 1 when not, 2 on a fault.
int pictureHolds(const std::string &text, const std::string &path) {
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) return 2;
    std::vector<uint8_t> bytes;
    int c;
    while ((c = fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    fclose(file);
    // A bitmap file has 14 bytes of file header before the info header; a DIB starts with the info
    // header itself.
    size_t at = bytes.size() >= 14 && bytes[0] == 'B' && bytes[1] == 'M' ? 14 : 0;
    // Reading past the end yields 0, so a truncated header fails the checks below instead of
    // reading outside the vector.
    auto get32 = [&](size_t from) {
        return from + 4 > bytes.size() ? 0u
                                       : static_cast<uint32_t>(bytes[from] | bytes[from + 1] << 8 |
                                                               bytes[from + 2] << 16 | static_cast<uint32_t>(bytes[from + 3]) << 24);
    };
    const int width = static_cast<int>(get32(at + 4)), height = static_cast<int>(get32(at + 8));
    // Accepts just what the search can read: a 40-byte header, eight bits per pixel and a positive
    // height, meaning bottom-up rows. The size test stands before the access to the bit count at
    // offset 14 and protects it.
    if (get32(at) != 40 || width <= 0 || height <= 0 || bytes.size() < at + 16 || bytes[at + 14] != 8) return 2;
    // A colour count of zero stands for the full palette of 256 entries.
    const uint32_t colours = get32(at + 32) ? get32(at + 32) : 256;
    const size_t pixels = at + 40 + colours * 4;
    const int stride = (width + 3) & ~3;
    if (bytes.size() < pixels + static_cast<size_t>(stride) * height) return 2;
    // Turns a top-down y into the stored bottom-up row, so the search uses the same coordinates as
    // the drawing.
    auto pixel = [&](int x, int y) { return bytes[pixels + static_cast<size_t>(height - 1 - y) * stride + x]; };
    for (int scale = 1; scale <= 2; ++scale) {
        const int textWidth = static_cast<int>(text.size()) * 6 * scale, textHeight = 7 * scale;
        // The bounds keep every pixel writeTitle visits inside the picture, so pixel needs no
        // check. The width includes the empty column after the last letter, which must fit as
        // well.
        for (int top = 0; top + textHeight <= height; ++top)
            for (int left = 0; left + textWidth <= width; ++left) {
                bool shown = true;
                writeTitle(text, left, top, scale, [&](int x, int y, bool lit) {
                    // Shadow pixels count as unlit because their index differs from LETTER. After
                    // the first mismatch the remaining calls skip the comparison.
                    if (shown && (pixel(x, y) == LETTER) != lit) shown = false;
                });
                if (shown) return 0;
            }
    }
    return 1;
}

// Takes the first line only, at most 255 characters of it. The file is opened in binary, so a CR
// LF ending arrives whole and both characters are stripped. An empty file or a blank first line
// counts as failure.
bool readHeading(const std::string &path, std::string &heading) {
    FILE *file = fopen(path.c_str(), "rb");
    if (!file) return false;
    char line[256] = {};
    const bool got = fgets(line, sizeof line, file) != nullptr;
    fclose(file);
    heading = line;
    while (!heading.empty() && (heading.back() == '\n' || heading.back() == '\r')) heading.pop_back();
    return got && !heading.empty();
}

}  // namespace

// artwork OUTPUT_FOLDER HEADING_FILE   writes the picture and the icons;
// artwork holds TEXT PICTURE           whether the picture shows TEXT in the banner's font.
int main(int argc, char **argv) {
    // The exit status is the search result itself, so a script can tell not found (1) from an
    // unreadable picture (2).
    if (argc == 4 && std::string(argv[1]) == "holds") return pictureHolds(argv[2], argv[3]);
    if (argc != 3) {
        fprintf(stderr, "usage: artwork OUTPUT_FOLDER HEADING_FILE | artwork holds TEXT PICTURE\n");
        return 2;
    }
    std::string folderPath = argv[1];
    std::string heading;
    if (!readHeading(argv[2], heading)) {
        fprintf(stderr, "artwork: cannot read the heading from %s\n", argv[2]);
        return 1;
    }
    // All images are built in memory before the first file is opened, so a heading that cannot be
    // read leaves the output folder untouched.
    struct Output {
        const char *name;
        std::vector<uint8_t> bytes;
    } outputs[] = {
        {"plumex.bmp", pagePicture(heading)},
        {"setup.ico", icon(32, setupIcon())},
        {"folder.ico", icon(16, folder('B', '3'))},
        {"up.ico", icon(16, upArrow())},
        {"newfolder.ico", icon(16, folder('A', '2'))},
    };
    // Stops at the first failure and leaves the files already written in place. The folder must
    // exist, since fopen does not create it.
    for (const Output &output : outputs) {
        if (!writeFile(folderPath + "/" + output.name, output.bytes)) {
            fprintf(stderr, "artwork: cannot write %s/%s\n", folderPath.c_str(), output.name);
            return 1;
        }
    }
    return 0;
}
