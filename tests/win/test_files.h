// Whole-file reading and writing for the Windows-side tests that look at what
// the copy step and the removal leave on the disk.
#pragma once
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace test_files {
inline std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline bool exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
}  // namespace test_files
