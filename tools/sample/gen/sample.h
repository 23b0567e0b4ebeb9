// The sample product's file generators: deterministic byte makers for every
// kind of file the installation places, shared by the sample command.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sample {

using Bytes = std::vector<uint8_t>;

// A small fixed-seed generator, so that every build makes the same bytes.
struct Rng {
    uint64_t state;
};
uint32_t nextRandom(Rng &rng);
uint32_t randomBelow(Rng &rng, uint32_t bound);

void put16(Bytes &out, uint32_t value);
void put32(Bytes &out, uint32_t value);
void putText(Bytes &out, const std::string &text);

// The pages of the user guide: plain text with CR LF line breaks, exactly
// `size` bytes. `page` runs from 1 to 12.
std::string guidePage(int page, size_t size);
std::string pageTitle(int page);
std::string pageIndexFile(size_t size);     // index.dat
std::string configFile(size_t size);        // quelt.cfg
std::string releaseNotes(size_t size);      // notes.wri

Bytes keyboardMapBitmap(size_t size);       // quelt.kbm, an 8-bit .bmp file
Bytes helpFile(size_t size);                // qhelp.hlp
Bytes frameStrip(size_t size);              // frames.dat
Bytes soundClips(size_t size);              // clips.dat
Bytes themeMusic(size_t size);              // theme.mp3, MPEG-1 Layer III frames

// Appended after a program's last section: data of the given share of
// incompressible runs (0..100), the rest repeated text.
Bytes overlayFiller(size_t size, uint64_t seed, int randomPercent);

}  // namespace sample
