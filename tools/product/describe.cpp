// The product's description: reads product.ini and writes what the build
// derives from it, each file rewritten only when its bytes change.
//   quelt_describe DESCRIPTION.ini GENDIR [sample]
// writes GENDIR/product_description.h (the values as C string literals for the
// setup's texts, keys and tables), GENDIR/product.json (the same for the
// tests and scripts) and GENDIR/licence.txt (a copy of the licence file).
// A fault stops the build with one line naming the description's line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "state/folder_name.h"

namespace {

// Every value the description must give, in the order of the generated files.
struct Key {
    const char *name;
    const char *macro;
    size_t longest;
};
constexpr Key keys[] = {
    {"name", "DESCRIBED_NAME", 60},         // display name: titles, keys, the proposed folder
    {"publisher", "DESCRIBED_PUBLISHER", 99},
    {"version", "DESCRIBED_VERSION", 99},
    {"support", "DESCRIBED_SUPPORT", 99},   // the address the failure message gives
    {"licence", nullptr, 400},              // the licence file, beside the description
    {"required_kb", nullptr, 10},           // the space the installation needs, units of 1000 bytes
};
constexpr int KEY_COUNT = sizeof keys / sizeof keys[0];
constexpr int LICENCE_KEY = 4;
constexpr int REQUIRED_KEY = 5;

std::string description;

int fault(int line, const std::string &what) {
    if (line > 0) std::fprintf(stderr, "%s:%d: %s\n", description.c_str(), line, what.c_str());
    else std::fprintf(stderr, "%s: %s\n", description.c_str(), what.c_str());
    return 1;
}

std::string trim(const std::string &text) {
    size_t from = 0, to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t')) ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t' || text[to - 1] == '\r')) --to;
    return text.substr(from, to - from);
}

bool readWhole(const std::string &path, std::string &bytes) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[65536];
    size_t got;
    bytes.clear();
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Leaves an unchanged file alone, so that nothing built from it is built again.
bool writeIfChanged(const std::string &path, const std::string &bytes) {
    std::string old;
    if (readWhole(path, old) && old == bytes) return true;
    const std::string temporary = path + ".new";
    FILE *file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !whole) return false;
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// A C string literal; JSON escapes the two characters the same way.
std::string quoted(const std::string &text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string folderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "sample") != 0)) {
        std::fputs("usage: quelt_describe DESCRIPTION.ini GENDIR [sample]\n", stderr);
        return 2;
    }
    description = argv[1];
    const std::string gen = argv[2];
    const bool sample = argc == 4;

    std::string text;
    if (!readWhole(description, text)) return fault(0, "cannot be read: " + std::string(std::strerror(errno)));
    std::string values[KEY_COUNT];
    int lines[KEY_COUNT] = {};
    int number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = trim(text.substr(at, end - at));
        at = end + 1;
        ++number;
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) return fault(number, "not a \"key = value\" line: " + line);
        const std::string name = trim(line.substr(0, equals));
        const std::string value = trim(line.substr(equals + 1));
        int key = 0;
        while (key < KEY_COUNT && name != keys[key].name) ++key;
        if (key == KEY_COUNT) return fault(number, "\"" + name + "\" is no value of the description");
        if (lines[key]) return fault(number, "\"" + name + "\" is given again (first on line " +
                                                 std::to_string(lines[key]) + ")");
        if (value.empty()) return fault(number, "\"" + name + "\" has no value");
        if (value.size() > keys[key].longest)
            return fault(number, "\"" + name + "\" is longer than " + std::to_string(keys[key].longest) + " characters");
        for (char c : value)
            if (c < 0x20 || c > 0x7E)
                return fault(number, "\"" + name + "\" holds a character outside printable ASCII");
        values[key] = value;
        lines[key] = number;
    }
    for (int key = 0; key < KEY_COUNT; ++key)
        if (!lines[key]) return fault(0, std::string("no value for \"") + keys[key].name + "\"");

    // The name is also the folder the destination page proposes and the name
    // of the registry keys and the Start Menu folder.
    if (!isValidFolderName(values[0].c_str()))
        return fault(lines[0], "\"name\" is not a valid folder name: " + values[0]);

    const std::string &required = values[REQUIRED_KEY];
    if (required.find_first_not_of("0123456789") != std::string::npos ||
        std::strtoull(required.c_str(), nullptr, 10) == 0 || std::strtoull(required.c_str(), nullptr, 10) > 0xFFFFFFFFull)
        return fault(lines[REQUIRED_KEY], "\"required_kb\" is not a number from 1 to 4294967295");

    std::string licencePath = values[LICENCE_KEY];
    if (licencePath[0] != '/') licencePath = folderOf(description) + "/" + licencePath;
    std::string licence;
    if (!readWhole(licencePath, licence))
        return fault(lines[LICENCE_KEY], "the licence file " + licencePath + " cannot be read");
    if (trim(licence).find_first_not_of("\r\n") == std::string::npos)
        return fault(lines[LICENCE_KEY], "the licence file " + licencePath + " is empty");

    std::string header = "// Generated by quelt_describe from " + description +
                         ": the product's\n// description as string literals and figures.\n#pragma once\n";
    std::string json = "{\n";
    for (int key = 0; key < KEY_COUNT; ++key) {
        if (keys[key].macro) header += std::string("#define ") + keys[key].macro + " " + quoted(values[key]) + "\n";
        if (key != LICENCE_KEY) {
            const std::string shown = key == REQUIRED_KEY ? required : quoted(values[key]);
            json += std::string("  \"") + keys[key].name + "\": " + shown + ",\n";
        }
    }
    header += "#define DESCRIBED_REQUIRED_KB " + required + "u\n";
    json += std::string("  \"sample\": ") + (sample ? "true" : "false") + "\n}\n";

    if (!writeIfChanged(gen + "/product_description.h", header) || !writeIfChanged(gen + "/product.json", json) ||
        !writeIfChanged(gen + "/licence.txt", licence)) {
        std::fprintf(stderr, "quelt_describe: cannot write into %s\n", gen.c_str());
        return 1;
    }
    return 0;
}
