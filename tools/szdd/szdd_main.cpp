// The szdd command: "szdd compress [--last-char C] IN OUT" and "szdd expand IN OUT".
// The build packs the payload files with it; errors are one "szdd: ..." line and exit 1;
// a command line it does not understand prints the usage and exits 2.
#include "szdd.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fputs("usage: szdd compress [--last-char C] IN OUT\n"
               "       szdd expand IN OUT\n",
               stderr);
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "szdd: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    int lastChar = -1;
    const char* paths[2] = {nullptr, nullptr};
    int pathCount = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (command == "compress" && arg == "--last-char") {
            if (i + 1 >= argc || std::strlen(argv[i + 1]) != 1) {
                return fail("--last-char takes exactly one character");
            }
            lastChar = static_cast<unsigned char>(argv[++i][0]);
        } else if (pathCount < 2) {
            paths[pathCount++] = argv[i];
        } else {
            return usage();
        }
    }
    if (pathCount != 2 || (command != "compress" && command != "expand")) return usage();

    std::string error;
    const bool ok = command == "compress" ? szdd::compressFile(paths[0], paths[1], lastChar, error)
                                          : szdd::expandFile(paths[0], paths[1], error);
    return ok ? 0 : fail(error);
}
