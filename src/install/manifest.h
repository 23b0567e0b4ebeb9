// The install manifest: the 24 files the installation places, where each
// comes from and how it is placed. Portable constant data and row rules.
#pragma once
#include <cstddef>

constexpr int MANIFEST_ROWS = 24;
constexpr int FIRST_PAYLOAD_ROW = 10;   // rows from here on come from resources "FILE10" ...
constexpr int FIRST_EXPANDED_ROW = 12;  // rows from here on are expanded, earlier ones copied
constexpr int MANIFEST_SLOT_SIZE = 40;
constexpr int SUBFOLDER_SLOT_SIZE = 10;
constexpr int SUBFOLDER_COUNT = 2;
constexpr int RESOURCE_NAME_SIZE = 16;

// Two parallel tables of zero-padded slots; a ManifestEntry is the pair with
// one index. A name that did not fit its slot with its terminating zero would
// not compile, and a row with more than MANIFEST_ROWS entries neither.
inline constexpr char sourceName[MANIFEST_ROWS][MANIFEST_SLOT_SIZE] = {
    "text01.tx_", "text02.tx_", "text03.tx_",  "text04.tx_",   "text05.tx_", "text06.tx_",
    "text07.tx_", "text08.tx_", "text09.tx_",  "text10.tx_",   "text11.tx_", "text12.tx_",
    "index.da_",  "quelt.kb_",  "quelt.cf_",   "runlib0.dl_",  "quelt.ex_",  "qhelp.hl_",
    "notes.wr_",  "remove~1.ex_", "frames.da_", "clips.da_",   "theme.mp_",  "playmp3.dl_",
};

inline constexpr char destinationPath[MANIFEST_ROWS][MANIFEST_SLOT_SIZE] = {
    "\\pages\\text01.tx_", "\\pages\\text02.tx_", "\\pages\\text03.tx_", "\\pages\\text04.tx_",
    "\\pages\\text05.tx_", "\\pages\\text06.tx_", "\\pages\\text07.tx_", "\\pages\\text08.tx_",
    "\\pages\\text09.tx_", "\\pages\\text10.tx_", "\\pages\\text11.tx_", "\\pages\\text12.tx_",
    "\\pages\\index.dat",  "\\quelt.kbm",         "\\quelt.cfg",         "\\runlib0.dll",
    "\\quelt.exe",         "\\qhelp.hlp",         "\\notes.wri",         "\\removeapp.exe",
    "\\frames.dat",        "\\audio\\clips.dat",  "\\audio\\theme.mp3",  "\\playmp3.dll",
};

inline constexpr char installSubfolders[SUBFOLDER_COUNT][SUBFOLDER_SLOT_SIZE] = {"\\pages", "\\audio"};

// Every row is filled: an empty slot would mean a row was forgotten.
constexpr bool allManifestRowsFilled() {
    for (int row = 0; row < MANIFEST_ROWS; ++row)
        if (sourceName[row][0] == 0 || destinationPath[row][0] != '\\') return false;
    return true;
}
static_assert(allManifestRowsFilled(), "every manifest row names a source and a destination");

inline bool rowFromResource(int row) { return row >= FIRST_PAYLOAD_ROW; }
inline bool rowIsExpanded(int row) { return row >= FIRST_EXPANDED_ROW; }

// "FILE%d" with the row index; false for a row that has no resource.
bool manifestResourceName(char *dest, size_t size, int row);
// sourceDir, a "\" unless it already ends with one, then the row's source name.
bool manifestSourcePath(char *dest, size_t size, const char *sourceDir, int row);
// installDir followed directly by the row's destination path.
bool manifestDestinationPath(char *dest, size_t size, const char *installDir, int row);
// installDir followed directly by a subfolder slot.
bool manifestSubfolderPath(char *dest, size_t size, const char *installDir, int slot);
