// The argument string after the program's name on the command line.
#include "state/command_line.h"

const char *commandTail(const char *commandLine) {
    if (!commandLine) return "";
    const unsigned char *at = reinterpret_cast<const unsigned char *>(commandLine);
    bool quoted = false;
    while (*at > ' ' || (*at && quoted)) {
        if (*at == '"') quoted = !quoted;
        ++at;
    }
    while (*at && *at <= ' ') ++at;
    return reinterpret_cast<const char *>(at);
}
