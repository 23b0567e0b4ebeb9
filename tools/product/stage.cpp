// The product folder's files, taken by their manifest names and staged for
// packing: quelt_stage FILESDIR GENDIR [UNINSTALLER] (GENDIR/product.json, the
// description's reader's, gives the required space)
// FILESDIR holds the installed tree: rows 0 to 11 either as ready SZDD files
// under their names (pages/text01.tx_) or as plain text (pages/text01.txt),
// which the build packs; rows 12 to 23 as the files they expand to. A folder
// without removeapp.exe is given UNINSTALLER, the setup's built uninstaller
// ("-": the check before the build, which has none yet and leaves it out). Writes
//   GENDIR/originals/   rows 12 to 23 as given (the installed bytes)
//   GENDIR/plain/       rows 0 to 11 in their plain form
//   GENDIR/ready/       rows 0 to 11 that came ready packed
//   GENDIR/rows.tsv     the row list the packing step and the checks read
// Every missing, extra or misnamed file is one line, and files that take more
// than the description's required_kb another; any of them stops the build.
#include "install/manifest.h"
#include "product_files.h"
#include "szdd.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string lowered(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A copied row's plain form: its name with the "_" given back as "t".
std::string plainName(int row) {
    std::string name = installedName(row);
    name.back() = 't';
    return name;
}

std::string pageName(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// Every fault is one line, named after the product folder; any of them stops the build.
std::string where;
int faults = 0;

void fault(const std::string &what) {
    std::fprintf(stderr, "%s%s\n", where.c_str(), what.c_str());
    ++faults;
}

// Every name a row may be given by, to its row, and the subfolders that may be there.
struct RowNames {
    std::map<std::string, int> wanted;
    std::map<std::string, int> packed;  // what a vendor who packed a row of the payload would have put there
    std::map<std::string, bool> folders;
};

RowNames rowNames() {
    RowNames names;
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        names.wanted[installedName(row)] = row;
        if (!rowIsExpanded(row)) names.wanted[plainName(row)] = row;
        const std::string installed = installedName(row);
        if (rowIsExpanded(row)) names.packed[installed.substr(0, installed.rfind('/') + 1) + sourceName[row]] = row;
    }
    for (int slot = 0; slot < SUBFOLDER_COUNT; ++slot) names.folders[installSubfolders[slot] + 1] = true;
    return names;
}

// The folder's files by row; what bears no row's name goes to strays. A
// folder of another name is a fault and is not entered.
void gatherFiles(const fs::path &files, RowNames &names, std::vector<std::string> given[],
                 std::vector<std::string> &strays) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(files, error), end; !error && it != end; it.increment(error)) {
        const std::string name = fs::relative(it->path(), files, error).generic_string();
        const fs::file_status status = it->status(error);
        if (fs::is_directory(status)) {
            if (!names.folders.count(name)) {
                fault("holds the folder " + name + ", which is no folder of the product");
                it.disable_recursion_pending();
            }
        } else if (!fs::is_regular_file(status)) {
            fault(name + " is not a regular file");
        } else if (names.wanted.count(name)) {
            given[names.wanted[name]].push_back(name);
        } else {
            strays.push_back(name);
        }
    }
    if (error) fault("cannot be read: " + error.message());
}

// A stray that differs from a wanted name only in case is that row, misnamed;
// one named as the packed form of a payload row is that row, packed. Either
// stands for its row, so that the row is not also reported missing.
void judgeStrays(const std::vector<std::string> &strays, RowNames &names, std::vector<std::string> given[]) {
    for (const std::string &stray : strays) {
        int row = -1;
        std::string meant;
        for (const auto &[name, of] : names.wanted)
            if (lowered(name) == lowered(stray)) row = of, meant = name;
        if (row >= 0 && given[row].empty()) {
            fault("holds " + stray + ", which must be named " + meant);
            given[row].push_back("");
        } else if (names.packed.count(stray) && given[names.packed[stray]].empty()) {
            fault("holds " + stray + ", packed: give " + installedName(names.packed[stray]) + " as it is installed");
            given[names.packed[stray]].push_back("");
        } else {
            fault("holds " + stray + ", which is no file of the product");
        }
    }
}

// Every row given once: a row given twice or not at all is a fault.
void checkEveryRowOnce(std::vector<std::string> given[]) {
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        std::sort(given[row].begin(), given[row].end());
        if (given[row].size() > 1)
            fault("holds both " + given[row][0] + " and " + given[row][1] + " (row " + std::to_string(row) +
                  "): give one");
        if (!given[row].empty()) continue;
        if (rowIsExpanded(row))
            fault("has no " + installedName(row) + " (row " + std::to_string(row) + ")");
        else
            fault("has neither " + plainName(row) + " nor " + installedName(row) + " (row " + std::to_string(row) + ")");
    }
}

// A ready page is copied as it stands; it must still be a whole SZDD file of
// the page, so that it expands as its name promises. plain receives the page.
bool readyPageExpands(const std::string &name, const std::vector<uint8_t> &bytes, std::vector<uint8_t> &plain) {
    szdd::Header header{};
    szdd::ExpandResult result = szdd::readHeader(bytes.data(), bytes.size(), header);
    if (result == szdd::ExpandResult::Ok) result = szdd::expand(bytes.data(), bytes.size(), plain);
    if (result != szdd::ExpandResult::Ok) {
        fault(name + " is not ready packed: " + szdd::describeExpandResult(result));
        return false;
    }
    if (header.lastChar != 't') {
        fault(name + " records '" + std::string(1, char(header.lastChar)) + "' for its last character, not 't'");
        return false;
    }
    return true;
}

// Stages one row's bytes, given by name, into gen and adds its line to rows
// and what it takes on the disk to installedBytes (a plain page as the copy
// places it, packed). False after a fault.
bool stageRow(const fs::path &gen, int row, const std::string &name, const std::vector<uint8_t> &bytes,
              std::string &rows, uint64_t &installedBytes) {
    std::vector<uint8_t> plain;
    const bool ready = !rowIsExpanded(row) && name == installedName(row);
    std::vector<uint8_t> packedPage;
    if (!rowIsExpanded(row) && !ready && szdd::compress(bytes.data(), bytes.size(), 't', packedPage))
        installedBytes += packedPage.size();
    else
        installedBytes += bytes.size();
    std::string original;
    if (ready) {
        if (!readyPageExpands(name, bytes, plain)) return false;
        original = "plain/" + pageName(plainName(row));
        if (!writeBytes(gen / "ready" / sourceName[row], bytes) || !writeBytes(gen / original, plain)) {
            fault("cannot stage " + name);
            return false;
        }
    } else {
        original = rowIsExpanded(row) ? "originals/" + name : "plain/" + pageName(name);
        if (!writeBytes(gen / original, bytes)) {
            fault("cannot stage " + name);
            return false;
        }
    }
    const char *placing = !rowFromResource(row) ? "medium" : rowIsExpanded(row) ? "expand" : "copy";
    rows += std::to_string(row) + "\t" + sourceName[row] + "\t" + installedName(row) + "\t" + placing + "\t" +
            original + "\t" + (ready ? "ready" : "plain") + "\n";
    return true;
}

// The destination page asks for the description's space: the files must fit
// it (signing adds its signatures later; the row checks measure again).
// files names what was measured: "the 24 files", or the 23 given before the
// setup's own uninstaller is built.
void checkRequiredSpace(const fs::path &gen, uint64_t installedBytes, const char *files) {
    const uint64_t installedKb = (installedBytes + 999) / 1000, required = describedRequiredKb(gen.string());
    if (!faults && required == 0) fault("no required_kb in " + (gen / "product.json").string());
    if (!faults && installedKb > required)
        fault(std::string(files) + " take " + std::to_string(installedBytes) + " bytes (" +
              std::to_string(installedKb) + " kB of 1000 bytes), more than the description's required_kb = " +
              std::to_string(required));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("usage: quelt_stage FILESDIR GENDIR [UNINSTALLER]\n", stderr);
        return 2;
    }
    const fs::path files = argv[1];
    const fs::path gen = argv[2];
    const std::string builtUninstaller = argc == 4 ? argv[3] : "";
    where = "product folder " + files.string() + ": ";
    std::error_code error;
    if (!fs::is_directory(files, error)) {
        std::fprintf(stderr, "%sis not a folder\n", where.c_str());
        return 1;
    }

    RowNames names = rowNames();
    std::vector<std::string> given[MANIFEST_ROWS];
    std::vector<std::string> strays;
    gatherFiles(files, names, given, strays);
    judgeStrays(strays, names, given);
    // The setup's own uninstaller takes its row when the folder gives none.
    const bool builtTaken = given[UNINSTALLER_ROW].empty() && !builtUninstaller.empty();
    if (builtTaken) given[UNINSTALLER_ROW].push_back("");
    checkEveryRowOnce(given);
    if (faults) return 1;

    for (const char *folder : {"originals", "plain", "ready"}) fs::remove_all(gen / folder, error);
    std::string rows = "# row\tsource name\tinstalled as\tplaced by\toriginal\tgiven\n";
    uint64_t installedBytes = 0;  // what the installation takes, pages packed as the copy places them
    for (int row = 0; row < MANIFEST_ROWS; ++row) {
        const bool built = builtTaken && row == UNINSTALLER_ROW;
        if (built && builtUninstaller == "-") continue;
        const std::string name = built ? installedName(row) : given[row][0];
        std::vector<uint8_t> bytes;
        if (!readBytes(built ? builtUninstaller : (files / name).string(), bytes)) {
            fault("cannot read " + name);
            continue;
        }
        stageRow(gen, row, name, bytes, rows, installedBytes);
    }
    checkRequiredSpace(gen, installedBytes,
                       builtTaken && builtUninstaller == "-" ? "the 23 files given" : "the 24 files");
    if (faults) return 1;
    if (!writeBytes(gen / "rows.tsv", std::vector<uint8_t>(rows.begin(), rows.end()))) {
        std::fprintf(stderr, "quelt_stage: cannot write %s\n", (gen / "rows.tsv").string().c_str());
        return 1;
    }
    return 0;
}
