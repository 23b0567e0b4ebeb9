// What the build-time tools share about the product's files: reading and
// writing one whole, and where a row's file lies below the installation directory.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "install/manifest.h"

inline bool readBytes(const std::string &path, std::vector<uint8_t> &bytes) {
    bytes.clear();
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// The description's required space ("required_kb": N in GENDIR/product.json,
// which the description's reader writes), 0 when missing.
inline uint64_t describedRequiredKb(const std::string &gen) {
    std::vector<uint8_t> json;
    if (!readBytes(gen + "/product.json", json)) return 0;
    const std::string text(json.begin(), json.end());
    const size_t at = text.find("\"required_kb\":");
    if (at == std::string::npos) return 0;
    return std::strtoull(text.c_str() + at + 14, nullptr, 10);
}

// Writes bytes to path, making its folders first.
inline bool writeBytes(const std::filesystem::path &path, const std::vector<uint8_t> &bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    FILE *file = std::fopen(path.string().c_str(), "wb");
    if (!file) return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && whole;
}

// The destination path below the installation directory, with "/" separators.
inline std::string installedName(int row) {
    std::string name = destinationPath[row] + 1;
    for (char &c : name)
        if (c == '\\') c = '/';
    return name;
}
