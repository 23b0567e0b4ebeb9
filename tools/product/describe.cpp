// The product's description: reads product.ini and writes what the build
// derives from it, each file rewritten only when its bytes change.
//   quelt_describe DESCRIPTION.ini GENDIR [sample]
// writes GENDIR/product_name.h, product_details.h and product_space.h (the
// values as C string literals and figures for the setup's texts, keys and
// tables; product_description.h includes the three), GENDIR/product.json (the same for the
// tests and scripts), GENDIR/version.rc (SETUP.EXE's version resource),
// GENDIR/heading.txt (the page picture's heading) and GENDIR/licence.txt (the
// licence as paragraphs in the setup's code page, Windows-1252).
// A fault stops the build with one line naming the description's line (or
// the licence file's).
//
// A line is "key = value"; "#" starts a comment at the start of a line or
// after a blank, so "version = 2.3.1 # beta" gives "2.3.1". A "#" right after
// another character is part of the value ("C#").
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "res/resource.h"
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

// The value of a line with its comment taken off: "#" at the start or after a blank.
std::string withoutComment(const std::string &line) {
    for (size_t at = 0; at < line.size(); ++at)
        if (line[at] == '#' && (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t')) return trim(line.substr(0, at));
    return line;
}

// Edits (insert, delete, replace, swap two neighbours) from one word to another.
size_t distance(const std::string &a, const std::string &b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The line for a key the description does not know: the nearest known key, and all of them.
std::string unknownKey(const std::string &name) {
    std::string known, nearest;
    size_t best = 3;  // more edits than two are no misspelling
    for (const Key &key : keys) {
        known += std::string(known.empty() ? "" : ", ") + key.name;
        const size_t edits = distance(name, key.name);
        if (edits < best) best = edits, nearest = key.name;
    }
    std::string line = "\"" + name + "\" is no value of the description";
    if (!nearest.empty()) line += ": did you mean \"" + nearest + "\"?";
    return line + " (the values are " + known + ")";
}

// ---- the licence: its text in the setup's code page ----

// The code points of Windows-1252 at 0x80 to 0x9F (0 where the code page has none).
constexpr uint16_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// The Windows-1252 byte of a code point; 0 when it has none (or is a control character).
unsigned char cp1252Byte(uint32_t point) {
    if (point == '\t' || point == '\n' || point == '\r') return static_cast<unsigned char>(point);
    if ((point >= 0x20 && point <= 0x7E) || (point >= 0xA0 && point <= 0xFF)) return static_cast<unsigned char>(point);
    for (int at = 0; at < 32; ++at)
        if (CP1252_HIGH[at] && CP1252_HIGH[at] == point) return static_cast<unsigned char>(0x80 + at);
    return 0;
}

// The code points of a licence file: UTF-16 (little or big endian) with its
// byte-order mark, otherwise UTF-8 (a byte-order mark skipped). False with the
// line of the first fault in what.
bool decodeLicence(const std::string &bytes, std::vector<uint32_t> &points, std::string &what, int &line) {
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t size = bytes.size();
    line = 1;
    auto take = [&](uint32_t point) {
        points.push_back(point);
        if (point == '\n') ++line;
    };
    if (size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        const bool little = b[0] == 0xFF;
        if (size % 2) return what = "is UTF-16 text of an odd number of bytes", false;
        for (size_t at = 2; at < size; at += 2) {
            uint32_t unit = little ? b[at] | b[at + 1] << 8 : b[at] << 8 | b[at + 1];
            if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < size) {
                const uint32_t low = little ? b[at + 2] | b[at + 3] << 8 : b[at + 2] << 8 | b[at + 3];
                if (low >= 0xDC00 && low < 0xE000) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    at += 2;
                }
            }
            if (unit >= 0xD800 && unit < 0xE000) return what = "holds a broken UTF-16 surrogate", false;
            take(unit);
        }
        return true;
    }
    size_t at = size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
    while (at < size) {
        const unsigned char lead = b[at];
        const int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        uint32_t point = more == 0 ? lead : more == 1 ? lead & 0x1F : more == 2 ? lead & 0x0F : lead & 0x07;
        bool whole = more >= 0 && at + more < size;
        for (int k = 1; whole && k <= more; ++k) {
            whole = (b[at + k] & 0xC0) == 0x80;
            point = point << 6 | (b[at + k] & 0x3F);
        }
        // Overlong forms, surrogates and points past U+10FFFF are no UTF-8.
        static constexpr uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (!whole || point < least[more] || (point >= 0xD800 && point < 0xE000) || point > 0x10FFFF)
            return what = "is not UTF-8 (nor UTF-16 with its byte-order mark): save it as UTF-8", false;
        take(point);
        at += more + 1;
    }
    return true;
}

// The licence as the build passes it on: Windows-1252 bytes, LF line ends,
// empty lines only between paragraphs. False with the fault in what.
bool licenceText(const std::string &bytes, std::string &text, std::string &what, int &line) {
    std::vector<uint32_t> points;
    if (!decodeLicence(bytes, points, what, line)) return false;
    line = 1;
    std::string plain;
    for (size_t at = 0; at < points.size(); ++at) {
        const uint32_t point = points[at];
        if (point == '\r') {
            if (at + 1 < points.size() && points[at + 1] == '\n') continue;
            plain += '\n';
            ++line;
            continue;
        }
        const unsigned char byte = cp1252Byte(point);
        if (!byte) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(point));
            what = std::string("holds the character ") + code + ", which the setup's code page (Windows-1252) cannot show";
            return false;
        }
        plain += static_cast<char>(byte);
        if (point == '\n') ++line;
    }
    // Paragraphs: lines with something else than blanks, joined by one LF.
    text.clear();
    size_t from = 0;
    while (from <= plain.size()) {
        size_t end = plain.find('\n', from);
        if (end == std::string::npos) end = plain.size();
        const std::string paragraph = plain.substr(from, end - from);
        if (paragraph.find_first_not_of(" \t") != std::string::npos) text += (text.empty() ? "" : "\n") + paragraph;
        from = end + 1;
    }
    if (text.empty()) return what = "is empty (blanks and line ends only)", false;
    return true;
}

// The characters of string 189 as the agreement page gets it: the paragraphs
// with an empty line between them, every line ended by CR LF.
size_t pageLength(const std::string &text) {
    size_t length = text.size() + 2;
    for (char c : text)
        if (c == '\n') length += 3;
    return length;
}

// A string of a resource script: quotes doubled, backslashes given as "\\".
std::string rcQuoted(const std::string &text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        if (c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// SETUP.EXE's version resource: what its Properties show.
std::string versionResource(const std::string values[]) {
    // The numbers of the version for the fixed part: its first four runs of digits.
    unsigned numbers[4] = {};
    int count = 0;
    for (size_t at = 0; at < values[2].size() && count < 4;) {
        if (values[2][at] < '0' || values[2][at] > '9') {
            ++at;
            continue;
        }
        unsigned long number = 0;
        while (at < values[2].size() && values[2][at] >= '0' && values[2][at] <= '9')
            number = std::min(number * 10 + static_cast<unsigned long>(values[2][at++] - '0'), 65535ul);
        numbers[count++] = static_cast<unsigned>(number);
    }
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%u,%u,%u,%u", numbers[0], numbers[1], numbers[2], numbers[3]);
    std::string rc = "// Generated by quelt_describe: SETUP.EXE's version resource.\n"
                     "1 VERSIONINFO\nFILEVERSION " + std::string(fixed) + "\nPRODUCTVERSION " + fixed +
                     "\nFILEOS 0x4\nFILETYPE 0x1\nBEGIN\n    BLOCK \"StringFileInfo\"\n    BEGIN\n"
                     "        BLOCK \"040904E4\"\n        BEGIN\n";
    const std::pair<const char *, std::string> rows[] = {
        {"CompanyName", values[1]},      {"FileDescription", values[0] + " Setup"}, {"FileVersion", values[2]},
        {"InternalName", "SETUP"},       {"OriginalFilename", "SETUP.EXE"},        {"ProductName", values[0]},
        {"ProductVersion", values[2]},
    };
    for (const auto &[name, value] : rows) rc += std::string("            VALUE \"") + name + "\", " + rcQuoted(value) + "\n";
    rc += "        END\n    END\n    BLOCK \"VarFileInfo\"\n    BEGIN\n        VALUE \"Translation\", 0x409, 1252\n"
          "    END\nEND\n";
    return rc;
}

// Reads the description's lines into values; 0, or 1 after the fault's line.
int readDescription(const std::string &text, std::string values[], int lines[]) {
    int number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = withoutComment(trim(text.substr(at, end - at)));
        at = end + 1;
        ++number;
        if (line.empty() || line[0] == ';') continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) return fault(number, "not a \"key = value\" line: " + line);
        const std::string name = trim(line.substr(0, equals));
        const std::string value = trim(line.substr(equals + 1));
        int key = 0;
        while (key < KEY_COUNT && name != keys[key].name) ++key;
        if (key == KEY_COUNT) return fault(number, unknownKey(name));
        if (lines[key]) return fault(number, "\"" + name + "\" is given again (first on line " +
                                                 std::to_string(lines[key]) + ")");
        if (value.empty()) return fault(number, "\"" + name + "\" has no value");
        if (value.size() > keys[key].longest)
            return fault(number, "\"" + name + "\" is longer than " + std::to_string(keys[key].longest) +
                                     " characters: " + value);
        for (char c : value)
            if (c < 0x20 || c > 0x7E)
                return fault(number, "\"" + name + "\" holds a character outside printable ASCII");
        values[key] = value;
        lines[key] = number;
    }
    for (int key = 0; key < KEY_COUNT; ++key)
        if (!lines[key]) return fault(0, std::string("no value for \"") + keys[key].name + "\"");
    return 0;
}

// The checks the lines alone do not make; 0, or 1 after the fault's line.
int checkValues(const std::string values[], const int lines[]) {
    // The name is also the folder the destination page proposes and the name
    // of the registry keys and the Start Menu folder.
    if (!isValidFolderName(values[0].c_str()))
        return fault(lines[0], "\"name\" is not a valid folder name: " + values[0]);

    // The setup keeps the figure as a signed number in places (the size the
    // uninstall entry shows is a DWORD the system reads as signed).
    const std::string &required = values[REQUIRED_KEY];
    if (required.find_first_not_of("0123456789") != std::string::npos ||
        std::strtoull(required.c_str(), nullptr, 10) == 0 || std::strtoull(required.c_str(), nullptr, 10) > 2147483647ull)
        return fault(lines[REQUIRED_KEY], "\"required_kb\" is not a number from 1 to 2147483647: " + required);
    return 0;
}

// The licence file the description names (beside it unless the path is
// absolute), as the agreement page will hold it; 0, or 1 after the fault's
// line (the description's, or the licence file's own).
int readLicence(const std::string &value, int line, std::string &licence) {
    std::string licencePath = value;
    if (licencePath[0] != '/') licencePath = folderOf(description) + "/" + licencePath;
    std::string bytes, what;
    if (!readWhole(licencePath, bytes)) return fault(line, "the licence file " + licencePath + " cannot be read");
    int licenceLine = 0;
    if (!licenceText(bytes, licence, what, licenceLine)) {
        if (what.rfind("is empty", 0) == 0) return fault(line, "the licence file " + licencePath + " " + what);
        std::fprintf(stderr, "%s:%d: the licence %s\n", licencePath.c_str(), licenceLine, what.c_str());
        return 1;
    }
    if (pageLength(licence) + 1 > AGREEMENT_TEXT_SIZE)
        return fault(line, "the licence file " + licencePath + " gives " + std::to_string(pageLength(licence)) +
                               " characters on the agreement page, more than the " +
                               std::to_string(AGREEMENT_TEXT_SIZE - 1) + " it holds");
    return 0;
}

// One generated file: its name in GENDIR and its bytes.
struct GeneratedFile {
    const char *name;
    std::string bytes;
};

// Every file the build derives from the description, in the order they are written.
std::vector<GeneratedFile> generatedFiles(const std::string values[], const std::string &licence, bool sample) {
    // One header per part, each rewritten only when it changes, so that a new
    // version rebuilds only what shows the version: the name (nearly every
    // source), the space (the destination page's rules) and the details
    // (publisher, version, support address: the registry entry, the failure message).
    const std::string &required = values[REQUIRED_KEY];
    const std::string generated = "// Generated by quelt_describe from " + description + ": ";
    std::string nameHeader = generated + "the product's name.\n#pragma once\n";
    std::string detailsHeader = generated + "publisher, version, support address.\n#pragma once\n";
    const std::string spaceHeader = generated + "the space it needs.\n#pragma once\n#define DESCRIBED_REQUIRED_KB " +
                                    required + "u\n";
    const std::string header = generated + "the whole description.\n#pragma once\n#include \"product_name.h\"\n"
                               "#include \"product_details.h\"\n#include \"product_space.h\"\n";
    std::string json = "{\n";
    for (int key = 0; key < KEY_COUNT; ++key) {
        if (keys[key].macro)
            (key == 0 ? nameHeader : detailsHeader) +=
                std::string("#define ") + keys[key].macro + " " + quoted(values[key]) + "\n";
        if (key != LICENCE_KEY) {
            const std::string shown = key == REQUIRED_KEY ? required : quoted(values[key]);
            json += std::string("  \"") + keys[key].name + "\": " + shown + ",\n";
        }
    }
    json += std::string("  \"sample\": ") + (sample ? "true" : "false") + "\n}\n";
    std::string heading = values[0];
    for (char &c : heading)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    heading += " SETUP\n";
    return {{"product_name.h", nameHeader},
            {"product_details.h", detailsHeader},
            {"product_space.h", spaceHeader},
            {"product_description.h", header},
            {"product.json", json},
            {"licence.txt", licence + "\n"},
            {"version.rc", versionResource(values)},
            {"heading.txt", heading}};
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
    if (readDescription(text, values, lines) || checkValues(values, lines)) return 1;
    std::string licence;
    if (readLicence(values[LICENCE_KEY], lines[LICENCE_KEY], licence)) return 1;
    for (const GeneratedFile &file : generatedFiles(values, licence, sample)) {
        if (!writeIfChanged(gen + "/" + file.name, file.bytes)) {
            std::fprintf(stderr, "quelt_describe: cannot write into %s\n", gen.c_str());
            return 1;
        }
    }
    return 0;
}
