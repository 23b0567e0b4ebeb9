// The install manifest: the 24 files the installation places, where each
// comes from and how it is placed. Portable constant data and row rules.
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/constants.h"
#include "state/lead_bytes.h"

constexpr int MANIFEST_ROWS = 24;
constexpr int FIRST_PAYLOAD_ROW = 10;   // rows from here on come from resources "FILE10" ...
constexpr int FIRST_EXPANDED_ROW = 12;  // rows from here on are expanded, earlier ones copied
constexpr int MANIFEST_SLOT_SIZE = 40;
constexpr int SUBFOLDER_SLOT_SIZE = 10;
constexpr int SUBFOLDER_COUNT = 2;
constexpr int RESOURCE_NAME_SIZE = 16;
static_assert(MANIFEST_ROWS == COPY_ROWS, "the copy step keeps one record per manifest row");

// Two parallel tables, a ManifestEntry being the pair with one index. The
// rows are written as slots; the program keeps only their texts one after
// another, each found by its start. A name that did not fit its slot with its
// terminating zero would not compile, and a row with more than MANIFEST_ROWS
// entries neither.
template <size_t Bytes> struct ManifestNames {
    char text[Bytes];
    uint16_t start[MANIFEST_ROWS];
    constexpr const char *operator[](int row) const { return text + start[row]; }
    // Walked as the rows' texts, first row first.
    struct Rows {
        const ManifestNames *names;
        int row;
        constexpr const char *operator*() const { return (*names)[row]; }
        constexpr Rows &operator++() { return ++row, *this; }
        constexpr bool operator!=(const Rows &other) const { return row != other.row; }
    };
    constexpr Rows begin() const { return {this, 0}; }
    constexpr Rows end() const { return {this, MANIFEST_ROWS}; }
};

namespace manifestSlots {
constexpr size_t packedLength(const char (&rows)[MANIFEST_ROWS][MANIFEST_SLOT_SIZE]) {
    size_t length = 0;
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        size_t at = 0;
        while (rows[row][at] != 0) ++at;
        length += at + 1;
    }
    return length;
}

template <size_t Bytes> constexpr ManifestNames<Bytes> pack(const char (&rows)[MANIFEST_ROWS][MANIFEST_SLOT_SIZE]) {
    ManifestNames<Bytes> names = {};
    size_t to = 0;
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        names.start[row] = uint16_t(to);
        for (size_t at = 0; rows[row][at] != 0; ++at) names.text[to++] = rows[row][at];
        names.text[to++] = 0;
    }
    return names;
}

constexpr char source[MANIFEST_ROWS][MANIFEST_SLOT_SIZE] = {
    "text01.tx_", "text02.tx_", "text03.tx_",  "text04.tx_",   "text05.tx_", "text06.tx_",
    "text07.tx_", "text08.tx_", "text09.tx_",  "text10.tx_",   "text11.tx_", "text12.tx_",
    "index.da_",  "quelt.kb_",  "quelt.cf_",   "runlib0.dl_",  "quelt.ex_",  "qhelp.hl_",
    "notes.wr_",  "remove~1.ex_", "frames.da_", "clips.da_",   "theme.mp_",  "playmp3.dl_",
};
constexpr char destination[MANIFEST_ROWS][MANIFEST_SLOT_SIZE] = {
    "\\pages\\text01.tx_", "\\pages\\text02.tx_", "\\pages\\text03.tx_", "\\pages\\text04.tx_",
    "\\pages\\text05.tx_", "\\pages\\text06.tx_", "\\pages\\text07.tx_", "\\pages\\text08.tx_",
    "\\pages\\text09.tx_", "\\pages\\text10.tx_", "\\pages\\text11.tx_", "\\pages\\text12.tx_",
    "\\pages\\index.dat",  "\\quelt.kbm",         "\\quelt.cfg",         "\\runlib0.dll",
    "\\quelt.exe",         "\\qhelp.hlp",         "\\notes.wri",         "\\removeapp.exe",
    "\\frames.dat",        "\\audio\\clips.dat",  "\\audio\\theme.mp3",  "\\playmp3.dll",
};
}  // namespace manifestSlots

inline constexpr auto sourceName =
    manifestSlots::pack<manifestSlots::packedLength(manifestSlots::source)>(manifestSlots::source);
inline constexpr auto destinationPath =
    manifestSlots::pack<manifestSlots::packedLength(manifestSlots::destination)>(manifestSlots::destination);
inline constexpr char installSubfolders[SUBFOLDER_COUNT][SUBFOLDER_SLOT_SIZE] = {"\\pages", "\\audio"};

// Every row is filled: an empty slot would mean a row was forgotten.
constexpr bool allManifestRowsFilled() {
    for (int row = 0; row < MANIFEST_ROWS; ++row)
        if (sourceName[row][0] == 0 || destinationPath[row][0] != '\\') return false;
    return true;
}
static_assert(allManifestRowsFilled(), "every manifest row names a source and a destination");

// The rows that other tables name again by a literal of their own: the
// product's program, its notes and its uninstaller. Each literal is checked
// against its row's destination where it is defined (namesRow), so that a
// renamed row cannot leave a shortcut, a key or the uninstall command behind.
constexpr int MAIN_PROGRAM_ROW = 16;
constexpr int NOTES_ROW = 18;
constexpr int UNINSTALLER_ROW = 19;

// name equals the row's destination path, letters in either case (the file
// system matches them so).
constexpr bool namesRow(const char *name, int row) {
    const char *path = destinationPath[row];
    int at = 0;
    for (; name[at] != 0 && path[at] != 0; ++at) {
        if (lowerCaseLetter(name[at]) != lowerCaseLetter(path[at])) return false;
    }
    return name[at] == 0 && path[at] == 0;
}

inline bool rowFromResource(int row) { return row >= FIRST_PAYLOAD_ROW; }
inline bool rowIsExpanded(int row) { return row >= FIRST_EXPANDED_ROW; }

// What a row must place: the size and CRC-32 of the installed bytes (the
// stored file for rows 0 to 11, the expanded original for rows 12 to 23).
struct PlacedBytes {
    uint32_t size;
    uint32_t crc32;
};
// Generated by the build from the product's files into row_checks.inc, which
// only the Windows programs compile in (the product's programs are built
// there); the tests read the same generated file.
extern const PlacedBytes placedBytes[MANIFEST_ROWS];

// "FILE%d" with the row index; false for a row that has no resource.
bool manifestResourceName(char *dest, size_t size, int row);
// sourceDir, a "\" unless it already ends with one, then the row's source name.
bool manifestSourcePath(char *dest, size_t size, const char *sourceDir, int row);
// installDir followed directly by the row's destination path.
bool manifestDestinationPath(char *dest, size_t size, const char *installDir, int row);
// installDir followed directly by a subfolder slot.
bool manifestSubfolderPath(char *dest, size_t size, const char *installDir, int slot);
// A row's spare files in its destination folder, named "~qsRRNNNNNN.tmp" or
// "~qsRRNNNNNN.bak": RR the row in two decimal digits, NNNNNN six lower-case
// hexadecimal digits of a nonce that the run draws afresh (and again when the
// name is taken). The temporary file holds the row's bytes until they are
// checked and renamed to the row's name; the backup holds an earlier
// installation's file while the copy runs, so that a cancel or a failure can
// put it back.
enum SpareKind { SPARE_TEMPORARY, SPARE_BACKUP };
constexpr int SPARE_NAME_LENGTH = 15;  // "~qsRRNNNNNN.tmp"
bool manifestSparePath(char *dest, size_t size, const char *installDir, int row, uint32_t nonce, SpareKind kind);
// The row a file name (without folder) of that form belongs to, and its kind;
// -1 for every other name. Letters of the name are matched in either case.
int spareNameRow(const char *name, SpareKind *kind);
// The nonce of a name that spareNameRow recognises (its six hexadecimal digits).
uint32_t spareNameNonce(const char *name);
// The subfolder slot a row's file lies in (0 "\pages", 1 "\audio"), or -1
// for a row placed in installDir itself.
int manifestRowFolder(int row);
