// The setup's options: an argument string that begins with "/" holds them
// (any other is the source directory). Names are case-blind; a value may be
// quoted, in part or as a whole word ("/D=C:\My Apps\Quelt" or
// /D="C:\My Apps\Quelt"). Portable.
#pragma once
#include <cstddef>

#include "state/constants.h"

enum OptionFault {
    OPTION_FINE,
    OPTION_UNKNOWN,         // a name the setup does not know
    OPTION_NOT_AN_OPTION,   // a word that does not begin with "/"
    OPTION_NEEDS_VALUE,     // /D, /G or /LOG without "="
    OPTION_TAKES_NO_VALUE,  // /S=... or /?=...
    OPTION_EMPTY_VALUE,     // /D= with nothing after it
    OPTION_REPEATED,        // the same option twice
    OPTION_VALUE_TOO_LONG,  // a value that does not fit the setup's path buffers
    OPTION_UNCLOSED_QUOTE,  // a quote without its closing one
};

// The room kept for the word at fault in a message; a longer word is cut with "...".
constexpr int OPTION_WORD_SIZE = 64;

struct SetupOptions {
    bool silent;  // /S
    bool help;    // /?
    char destination[PATH_SIZE];  // /D=, empty when not given
    char group[PATH_SIZE];        // /G=
    char logPath[PATH_SIZE];      // /LOG=
    OptionFault fault;            // the first fault found; later words are read all the same
    char faultWord[OPTION_WORD_SIZE];
};

// Whether the argument string holds options: its first non-blank byte is
// "/", or a quote followed by "/".
bool holdsOptions(const char *arguments);

// Reads every word of the argument string into options (cleared first).
// Returns false when a word is at fault: options->fault and faultWord say
// which; /S and /LOG= given elsewhere in the string still count, so that a
// silent run refuses without a window and can log why.
bool readOptions(const char *arguments, SetupOptions *options);

// The message of a refused option: what is wrong with which word, then the
// list of valid options. The list alone for /?.
inline constexpr char OPTION_LIST_TEXT[] =
    "Setup options:\n"
    "/S\tinstall without any window, with the directory and Start Menu folder Setup proposes\n"
    "/D=directory\tthe installation directory, such as /D=\"C:\\Program files\\" DESCRIBED_NAME "\"\n"
    "/G=folder\tthe Start Menu folder: a name in the Programs folder, or a whole path\n"
    "/LOG=file\twrite a log of the run to the file\n"
    "/?\tshow this list";
void formatOptionFault(char *dest, size_t size, const SetupOptions &options);
