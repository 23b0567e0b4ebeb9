// The binary files of the sample product: the keyboard map picture, the help
// file, the frame strips, the sound clips, the theme music and program padding.
#include "sample.h"

#include <cmath>

namespace sample {

uint32_t nextRandom(Rng &rng) {
    // splitmix64: fixed output for a fixed seed on every platform.
    uint64_t z = (rng.state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

uint32_t randomBelow(Rng &rng, uint32_t bound) {
    return static_cast<uint32_t>((static_cast<uint64_t>(nextRandom(rng)) * bound) >> 32);
}

void put16(Bytes &out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void put32(Bytes &out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putText(Bytes &out, const std::string &text) { out.insert(out.end(), text.begin(), text.end()); }

namespace {

void putRandom(Bytes &out, Rng &rng, size_t count) {
    for (size_t i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(nextRandom(rng)));
}

// Keyboard map: 620 x 300 pixels, 8 bits per pixel, so that the file is
// 14 + 40 + 1024 + 186,000 = 187,078 bytes with rows needing no padding.
constexpr int MAP_WIDTH = 620;
constexpr int MAP_HEIGHT = 300;
constexpr int FINGERS = 10;
constexpr int SHADES = 8;
constexpr uint8_t OUTLINE = 1;
constexpr uint8_t HOME_BUMP = 2;
constexpr uint8_t BACKGROUND = 16;   // 16..79: the background's gradient
constexpr uint8_t FINGER_BASE = 100; // 100 + finger * SHADES + shade

struct Key {
    int quarters;  // width in quarters of a key unit
    int finger;    // 0..3 left little to index, 4..5 thumbs, 6..9 right index to little
    bool home;
};

// Five rows of 15 units each (60 quarters), in the colour of the finger that presses each key.
const Key row0[] = {{4, 0, false}, {4, 0, false}, {4, 1, false}, {4, 2, false}, {4, 3, false}, {4, 3, false}, {4, 6, false},
                    {4, 6, false}, {4, 7, false}, {4, 8, false}, {4, 9, false}, {4, 9, false}, {4, 9, false}, {8, 9, false}};
const Key row1[] = {{6, 0, false}, {4, 0, false}, {4, 1, false}, {4, 2, false}, {4, 3, false}, {4, 3, false}, {4, 6, false},
                    {4, 6, false}, {4, 7, false}, {4, 8, false}, {4, 9, false}, {4, 9, false}, {4, 9, false}, {6, 9, false}};
const Key row2[] = {{7, 0, false}, {4, 0, false}, {4, 1, false}, {4, 2, false}, {4, 3, true}, {4, 3, false}, {4, 6, false},
                    {4, 6, true}, {4, 7, false}, {4, 8, false}, {4, 9, false}, {4, 9, false}, {9, 9, false}};
const Key row3[] = {{9, 0, false}, {4, 0, false}, {4, 1, false}, {4, 2, false}, {4, 3, false}, {4, 3, false}, {4, 6, false},
                    {4, 6, false}, {4, 7, false}, {4, 8, false}, {4, 9, false}, {11, 9, false}};
const Key row4[] = {{6, 0, false}, {6, 4, false}, {36, 4, false}, {6, 5, false}, {6, 9, false}};

struct KeyRow {
    const Key *keys;
    int count;
};
const KeyRow keyRows[] = {{row0, 14}, {row1, 14}, {row2, 13}, {row3, 12}, {row4, 5}};

const uint8_t fingerColours[FINGERS][3] = {
    {220, 60, 60}, {240, 150, 40}, {70, 180, 70}, {60, 110, 220}, {150, 150, 160},
    {150, 150, 160}, {60, 110, 220}, {70, 180, 70}, {240, 150, 40}, {220, 60, 60},
};

}  // namespace

Bytes keyboardMapBitmap(size_t size) {
    const uint32_t pixelBytes = MAP_WIDTH * MAP_HEIGHT;
    const uint32_t offset = 14 + 40 + 256 * 4;
    Bytes out;
    if (size != offset + pixelBytes) return out;
    putText(out, "BM");
    put32(out, offset + pixelBytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, MAP_WIDTH);
    put32(out, MAP_HEIGHT);
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);  // BI_RGB
    put32(out, pixelBytes);
    put32(out, 2835);  // 72 dots per inch
    put32(out, 2835);
    put32(out, 256);
    put32(out, 0);

    uint8_t palette[256][3] = {};
    palette[OUTLINE][0] = palette[OUTLINE][1] = palette[OUTLINE][2] = 20;
    palette[HOME_BUMP][0] = palette[HOME_BUMP][1] = palette[HOME_BUMP][2] = 250;
    for (int i = 0; i < 64; ++i) {
        palette[BACKGROUND + i][0] = static_cast<uint8_t>(40 + i / 2);
        palette[BACKGROUND + i][1] = static_cast<uint8_t>(44 + i / 2);
        palette[BACKGROUND + i][2] = static_cast<uint8_t>(60 + i);
    }
    for (int finger = 0; finger < FINGERS; ++finger)
        for (int shade = 0; shade < SHADES; ++shade)
            for (int c = 0; c < 3; ++c) {
                int value = fingerColours[finger][c] + 24 - shade * 8;
                palette[FINGER_BASE + finger * SHADES + shade][c] =
                    static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
            }
    for (int i = 0; i < 256; ++i) {
        out.push_back(palette[i][2]);  // RGBQUAD: blue, green, red, reserved
        out.push_back(palette[i][1]);
        out.push_back(palette[i][0]);
        out.push_back(0);
    }

    // Drawn top-down into a buffer, stored bottom-up as the format wants.
    std::vector<uint8_t> image(pixelBytes);
    Rng rng{0x4B3D};
    for (int y = 0; y < MAP_HEIGHT; ++y)
        for (int x = 0; x < MAP_WIDTH; ++x) {
            int level = y * 63 / (MAP_HEIGHT - 1);
            if (randomBelow(rng, 8) == 0) level = level > 0 ? level - 1 : 1;  // a little grain
            image[y * MAP_WIDTH + x] = static_cast<uint8_t>(BACKGROUND + level);
        }
    const int unit = 40, keyHeight = 48, left = 10, top = 16, rowStep = 54, gap = 4;
    for (int r = 0; r < 5; ++r) {
        int quarter = 0;
        for (int k = 0; k < keyRows[r].count; ++k) {
            const Key &key = keyRows[r].keys[k];
            const int x0 = left + quarter * unit / 4 + gap / 2;
            const int x1 = left + (quarter + key.quarters) * unit / 4 - gap / 2;
            const int y0 = top + r * rowStep;
            const int y1 = y0 + keyHeight;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const bool edge = y == y0 || y == y1 - 1 || x == x0 || x == x1 - 1;
                    const int shade = (y - y0) * SHADES / keyHeight;
                    image[y * MAP_WIDTH + x] =
                        edge ? OUTLINE : static_cast<uint8_t>(FINGER_BASE + key.finger * SHADES + shade);
                }
            if (key.home)
                for (int y = y1 - 10; y < y1 - 7; ++y)
                    for (int x = (x0 + x1) / 2 - 6; x < (x0 + x1) / 2 + 6; ++x) image[y * MAP_WIDTH + x] = HOME_BUMP;
            quarter += key.quarters;
        }
    }
    for (int y = MAP_HEIGHT - 1; y >= 0; --y)
        out.insert(out.end(), image.begin() + y * MAP_WIDTH, image.begin() + (y + 1) * MAP_WIDTH);
    return out;
}

// "QHLP", version, topic count, then per topic its offset, length and title
// (32 bytes), the topics' text, and pictures of the windows stored in a
// packed form of their own, so most of the file does not compress further.
Bytes helpFile(size_t size) {
    constexpr int TOPICS = 12;
    constexpr size_t TOPIC_SIZE = 2600;
    Bytes out;
    putText(out, "QHLP");
    put16(out, 1);
    put16(out, TOPICS);
    const size_t directory = out.size();
    const size_t firstTopic = directory + TOPICS * (4 + 4 + 32);
    for (int topic = 0; topic < TOPICS; ++topic) {
        put32(out, static_cast<uint32_t>(firstTopic + topic * TOPIC_SIZE));
        put32(out, TOPIC_SIZE);
        std::string title = pageTitle(topic + 1);
        title.resize(32, '\0');
        putText(out, title);
    }
    for (int topic = 0; topic < TOPICS; ++topic) putText(out, guidePage(topic + 1, TOPIC_SIZE));
    Rng rng{0x4E1F};
    for (int picture = 0; out.size() + 8 < size; ++picture) {
        size_t length = 20000 + randomBelow(rng, 12000);
        if (out.size() + 8 + length > size) length = size - out.size() - 8;
        putText(out, "PICT");
        put32(out, static_cast<uint32_t>(length));
        // A picture's stored form: a short run-length header, then packed rows.
        for (int i = 0; i < 64 && length > 0; ++i, --length) out.push_back(static_cast<uint8_t>(picture));
        putRandom(out, rng, length);
    }
    out.resize(size, 0);
    return out;
}

// "QFRM", width, height, frame count, frame size; then 56 x 40 frames of 8-bit
// pixels: a ball travelling over a gradient, with some grain.
Bytes frameStrip(size_t size) {
    constexpr int WIDTH = 56, HEIGHT = 40, HEADER = 32;
    const size_t frameSize = WIDTH * HEIGHT;
    const size_t frames = size > HEADER ? (size - HEADER) / frameSize : 0;
    Bytes out;
    putText(out, "QFRM");
    put16(out, WIDTH);
    put16(out, HEIGHT);
    put32(out, static_cast<uint32_t>(frames));
    put32(out, static_cast<uint32_t>(frameSize));
    out.resize(HEADER, 0);
    Rng rng{0xF4A3E};
    for (size_t frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(frame) / 24.0;
        const int cx = static_cast<int>(28 + 22 * std::sin(t * 2.1));
        const int cy = static_cast<int>(20 + 12 * std::cos(t * 3.3));
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const int dx = x - cx, dy = y - cy;
                uint8_t pixel = static_cast<uint8_t>(16 + x / 4);
                if (dx * dx + dy * dy <= 49) pixel = static_cast<uint8_t>(200 + (dx + dy + 14) / 4);
                if (randomBelow(rng, 20) == 0) pixel = static_cast<uint8_t>(randomBelow(rng, 256));
                out.push_back(pixel);
            }
    }
    out.resize(size, 0);
    return out;
}

// "QCLP", clip count, sample rate, then per clip its offset and length, then
// 8-bit unsigned samples: short tone sequences.
Bytes soundClips(size_t size) {
    constexpr int CLIPS = 6;
    const size_t header = 4 + 2 + 2 + CLIPS * 8;
    Bytes out;
    if (size < header) return out;
    putText(out, "QCLP");
    put16(out, CLIPS);
    put16(out, 11025);
    const size_t samples = size - header;
    for (int clip = 0; clip < CLIPS; ++clip) {
        const size_t begin = samples * clip / CLIPS, end = samples * (clip + 1) / CLIPS;
        put32(out, static_cast<uint32_t>(header + begin));
        put32(out, static_cast<uint32_t>(end - begin));
    }
    static const int periods[] = {25, 22, 20, 19, 17, 15, 14, 12};  // about 440 Hz upwards
    for (int clip = 0; clip < CLIPS; ++clip) {
        const size_t length = samples * (clip + 1) / CLIPS - samples * clip / CLIPS;
        for (size_t i = 0; i < length; ++i) {
            const size_t note = i / 600;
            const int period = periods[(note * (clip + 3) + clip) % 8];
            const int amplitude = 100 - static_cast<int>(note % 4) * 20;
            const int phase = static_cast<int>(i % period);
            const int wave = phase < period / 2 ? amplitude : -amplitude;  // square wave
            out.push_back(static_cast<uint8_t>(128 + wave));
        }
    }
    return out;
}

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, mono: frames of 417 bytes, or 418
// with the padding bit, spread so the frames fill `size` exactly. Each frame
// has its 4-byte header, 17 bytes of zeroed side information (no coded
// audio, so a player plays silence) and ancillary data.
Bytes themeMusic(size_t size) {
    const size_t frames = (size + 417) / 418;
    const size_t padded = size - 417 * frames;
    Bytes out;
    if (417 * frames > size || padded > frames) return out;
    Rng rng{0x3A3E};
    for (size_t i = 0; i < frames; ++i) {
        const bool pad = (i + 1) * padded / frames > i * padded / frames;
        out.push_back(0xFF);
        out.push_back(0xFB);                    // sync, MPEG-1, Layer III, no CRC
        out.push_back(pad ? 0x92 : 0x90);       // 128 kbit/s, 44.1 kHz, padding bit
        out.push_back(0xC4);                    // mono, original
        out.insert(out.end(), 17, 0);
        putRandom(out, rng, (pad ? 418 : 417) - 4 - 17);
    }
    return out;
}

Bytes overlayFiller(size_t size, uint64_t seed, int randomPercent) {
    static const char phrase[] = "Quelt run-time table: keys, fingers, pages, clips and frames. ";
    Rng rng{seed};
    Bytes out;
    size_t phraseAt = 0;
    while (out.size() < size) {
        const bool random = static_cast<int>(randomBelow(rng, 100)) < randomPercent;
        for (int i = 0; i < 32 && out.size() < size; ++i) {
            if (random) {
                out.push_back(static_cast<uint8_t>(nextRandom(rng)));
            } else {
                out.push_back(static_cast<uint8_t>(phrase[phraseAt]));
                phraseAt = (phraseAt + 1) % (sizeof phrase - 1);
            }
        }
    }
    return out;
}

}  // namespace sample
