// The sample command, one producer of a product folder's files: "quelt_sample
// data FILESDIR" writes the product's plain pages and its data files under
// their installed names; "quelt_sample pad NAME IN OUT" pads a built program,
// the row installed as NAME (quelt.exe), to the row's size with an overlay.
#include "install/manifest.h"
#include "product_files.h"
#include "sample.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using sample::Bytes;

enum class Kind { Page, IndexFile, ConfigFile, Bitmap, Program, HelpFile, Notes, Frames, Clips, Music };

// The size of every row's original, the file a row expands to (rows 0 to 11:
// the plain page that the packed page expands to). Programs are built by the
// Windows tree and padded here; `randomPercent` sets how much of their padding
// does not compress.
struct RowFile {
    Kind kind;
    size_t size;
    int randomPercent;
};
constexpr RowFile rowFiles[MANIFEST_ROWS] = {
    {Kind::Page, 3172, 0},         {Kind::Page, 4410, 0},       {Kind::Page, 3890, 0},
    {Kind::Page, 5236, 0},         {Kind::Page, 6008, 0},       {Kind::Page, 4624, 0},
    {Kind::Page, 3350, 0},         {Kind::Page, 5512, 0},       {Kind::Page, 4096, 0},
    {Kind::Page, 4870, 0},         {Kind::Page, 34535, 0},      {Kind::Page, 5866, 0},
    {Kind::IndexFile, 243, 0},     {Kind::Bitmap, 187078, 0},   {Kind::ConfigFile, 531, 0},
    {Kind::Program, 32768, 45},    {Kind::Program, 196608, 40}, {Kind::HelpFile, 393829, 0},
    {Kind::Notes, 8704, 0},        {Kind::Program, 98304, 45},  {Kind::Frames, 633952, 0},
    {Kind::Clips, 29640, 0},       {Kind::Music, 168584, 0},    {Kind::Program, 208896, 50},
};

namespace fs = std::filesystem;

Bytes fromText(const std::string &text) { return Bytes(text.begin(), text.end()); }

// The name a row's file has in the product folder: a page in its plain form,
// the "_" given back as "t", which the build packs; every other row as installed.
std::string folderName(int row) {
    std::string name = installedName(row);
    if (!rowIsExpanded(row)) name.back() = 't';
    return name;
}

Bytes makeRow(int row) {
    const RowFile &file = rowFiles[row];
    switch (file.kind) {
    case Kind::Page: return fromText(sample::guidePage(row + 1, file.size));
    case Kind::IndexFile: return fromText(sample::pageIndexFile(file.size));
    case Kind::ConfigFile: return fromText(sample::configFile(file.size));
    case Kind::Notes: return fromText(sample::releaseNotes(file.size));
    case Kind::Bitmap: return sample::keyboardMapBitmap(file.size);
    case Kind::HelpFile: return sample::helpFile(file.size);
    case Kind::Frames: return sample::frameStrip(file.size);
    case Kind::Clips: return sample::soundClips(file.size);
    case Kind::Music: return sample::themeMusic(file.size);
    case Kind::Program: break;
    }
    return Bytes();
}

int writeData(const fs::path &files) {
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        const std::string original = folderName(row);
        if (rowFiles[row].kind != Kind::Program) {
            const Bytes bytes = makeRow(row);
            if (bytes.size() != rowFiles[row].size) {
                std::fprintf(stderr, "quelt_sample: row %d came out as %zu bytes, not %zu\n", row, bytes.size(),
                             rowFiles[row].size);
                return 1;
            }
            if (!writeBytes(files / original, bytes)) {
                std::fprintf(stderr, "quelt_sample: cannot write %s\n", (files / original).string().c_str());
                return 1;
            }
        }
    }
    return 0;
}

uint32_t read32(const Bytes &bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The end of the last section's raw data, or 0 when `bytes` is not a PE
// image that ends there (an overlay appended after that end keeps it valid).
size_t peImageEnd(const Bytes &bytes) {
    if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return 0;
    const size_t pe = read32(bytes, 0x3C);
    if (pe > bytes.size() - 24 || std::memcmp(&bytes[pe], "PE\0\0", 4) != 0) return 0;
    const size_t sections = bytes[pe + 6] | bytes[pe + 7] << 8;
    const size_t optionalSize = bytes[pe + 20] | bytes[pe + 21] << 8;
    const size_t table = pe + 24 + optionalSize;
    if (table + sections * 40 > bytes.size()) return 0;
    size_t end = 0;
    for (size_t s = 0; s < sections; ++s) {
        const size_t entry = table + s * 40;
        const size_t rawEnd = static_cast<size_t>(read32(bytes, entry + 20)) + read32(bytes, entry + 16);
        if (rawEnd > end) end = rawEnd;
    }
    return end;
}

int padProgram(const char *name, const char *in, const char *out) {
    int row = 0;
    while (row < MANIFEST_ROWS && installedName(row) != name) ++row;
    if (row == MANIFEST_ROWS || rowFiles[row].kind != Kind::Program) {
        std::fprintf(stderr, "quelt_sample: %s is not a program of the product\n", name);
        return 1;
    }
    Bytes bytes;
    if (!readBytes(in, bytes)) {
        std::fprintf(stderr, "quelt_sample: cannot read %s\n", in);
        return 1;
    }
    const size_t size = rowFiles[row].size;
    if (peImageEnd(bytes) != bytes.size()) {
        std::fprintf(stderr, "quelt_sample: %s is not a PE image ending with its last section\n", in);
        return 1;
    }
    if (bytes.size() > size) {
        std::fprintf(stderr, "quelt_sample: %s has %zu bytes, more than the row's %zu\n", in, bytes.size(), size);
        return 1;
    }
    const Bytes overlay = sample::overlayFiller(size - bytes.size(), 0x9ADD00u + row, rowFiles[row].randomPercent);
    bytes.insert(bytes.end(), overlay.begin(), overlay.end());
    if (!writeBytes(out, bytes)) {
        std::fprintf(stderr, "quelt_sample: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "data") == 0) return writeData(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "pad") == 0) return padProgram(argv[2], argv[3], argv[4]);
    std::fputs("usage: quelt_sample data FILESDIR\n       quelt_sample pad NAME IN OUT\n", stderr);
    return 2;
}
