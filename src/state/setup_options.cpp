// The option words of the argument string.
#include "state/setup_options.h"

#include <cstring>

#include "state/text.h"

// Splits the argument string into words at blanks outside quotes, strips the quotes from each word
// and matches its name against a table of known options. Values and switches go into the caller's
// SetupOptions, along with the first fault met. Reading goes on after a fault, except after an
// unclosed quote, which has swallowed the rest of the string. The fault kept there later selects
// the message text.
static bool isBlank(char c) { return c == ' ' || c == '\t'; }

static char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The name is a slice without its own terminator, so lengths are compared first; known must
// already be lower case.
static bool sameName(const char *name, size_t length, const char *known) {
    if (textLength(known) != length) return false;
    for (size_t at = 0; at < length; ++at)
        if (lowerAscii(name[at]) != known[at]) return false;
    return true;
}

bool holdsOptions(const char *arguments) {
    if (!arguments) return false;
    while (isBlank(*arguments)) ++arguments;
    // A first word quoted whole ("/D=C:\My Apps\Quelt" /S) is an option as well.
    if (*arguments == '"') ++arguments;
    return *arguments == '/';
}

enum OptionName { NAME_SILENT, NAME_HELP, NAME_DESTINATION, NAME_GROUP, NAME_LOG, NAME_COUNT };

struct KnownOption {
    char name[4];  // lower case
    bool takesValue;
};
// Rows stand in OptionName order, because the index found here is used as the name.
static const KnownOption knownOptions[NAME_COUNT] = {
    {"s", false}, {"?", false}, {"d", true}, {"g", true}, {"log", true},
};

// Call it only for names that take a value: whatever is neither destination nor group gets the log
// path.
static char *valueBuffer(SetupOptions *options, int name, size_t *size) {
    *size = PATH_SIZE;
    if (name == NAME_DESTINATION) return options->destination;
    if (name == NAME_GROUP) return options->group;
    return options->logPath;
}

// The first fault is the one reported, with its word as it was written.
static void noteFault(SetupOptions *options, OptionFault fault, const char *word, size_t length) {
    if (fault == OPTION_FINE || options->fault != OPTION_FINE) return;
    options->fault = fault;
    const size_t room = OPTION_WORD_SIZE - 1;
    if (length <= room) {
        formatTextTo(options->faultWord, sizeof options->faultWord, "%.*s", int(length), word);
    } else {
        // A word of 64 bytes or more keeps its first 60, and the dots bring it to 63, leaving one
        // byte for the terminator.
        formatTextTo(options->faultWord, sizeof options->faultWord, "%.*s...", int(room - 3), word);
    }
}

// One word without its quotes: its name (after the "/") up to "=", and the
// value after it. Answers the word's fault, OPTION_FINE when it has none.
static OptionFault readWord(SetupOptions *options, bool (&seen)[NAME_COUNT], const char *word, size_t length) {
    static char bare[PATH_SIZE + OPTION_WORD_SIZE];
    size_t bareLength = 0;
    for (size_t at = 0; at < length; ++at) {
        if (word[at] == '"') continue;
        if (bareLength + 1 >= sizeof bare) return OPTION_VALUE_TOO_LONG;
        bare[bareLength++] = word[at];
    }
    bare[bareLength] = 0;
    // An empty word ("") ends here too. Past this point the "/" is certain, so the subtraction
    // below cannot wrap for a word such as "=x".
    if (bare[0] != '/') return OPTION_NOT_AN_OPTION;
    const char *equals = strchr(bare, '=');
    // For "/log=a" the "=" is at 4, giving a length of 3. Only the first "=" divides, so a value
    // may contain more of them.
    const size_t nameLength = equals ? size_t(equals - bare - 1) : bareLength - 1;
    int name = 0;
    while (name < NAME_COUNT && !sameName(bare + 1, nameLength, knownOptions[name].name)) ++name;
    if (name == NAME_COUNT) return OPTION_UNKNOWN;
    if (seen[name]) return OPTION_REPEATED;
    // Marked before the value is checked, so a faulty option still counts as given.
    seen[name] = true;
    const KnownOption &known = knownOptions[name];
    if (!known.takesValue) {
        if (equals) return OPTION_TAKES_NO_VALUE;
        if (name == NAME_SILENT) options->silent = true;
        if (name == NAME_HELP) options->help = true;
        return OPTION_FINE;
    }
    if (!equals) return OPTION_NEEDS_VALUE;
    if (!equals[1]) return OPTION_EMPTY_VALUE;
    size_t size = 0;
    char *value = valueBuffer(options, name, &size);
    return copyTextTo(value, size, equals + 1) ? OPTION_FINE : OPTION_VALUE_TOO_LONG;
}

bool readOptions(const char *arguments, SetupOptions *options) {
    std::memset(options, 0, sizeof *options);
    if (!arguments) return true;
    bool seen[NAME_COUNT] = {};
    const char *at = arguments;
    for (;;) {
        while (isBlank(*at)) ++at;
        if (!*at) break;
        // A word runs to a blank outside quotes; no trail byte of a
        // double-byte character is a blank or a quote.
        const char *start = at;
        bool quoted = false;
        while (*at && (quoted || !isBlank(*at))) {
            if (*at == '"') quoted = !quoted;
            ++at;
        }
        if (quoted) {
            noteFault(options, OPTION_UNCLOSED_QUOTE, start, size_t(at - start));
            break;
        }
        // readWord runs before noteFault looks at the earlier fault, so later words still take
        // effect.
        noteFault(options, readWord(options, seen, start, size_t(at - start)), start, size_t(at - start));
    }
    return options->fault == OPTION_FINE;
}

static const char *const faultTexts[] = {
    "",
    "Setup does not know the option %s.",
    "%s is not an option: every word must be an option that begins with \"/\" (quote a value with blanks).",
    "The option %s needs a value after \"=\".",
    "The option %s takes no value.",
    "The option %s has an empty value.",
    "The option %s is given more than once.",
    "The value of the option %s is too long.",
    "The option %s has a quote without its closing quote.",
};
// Checks the count only; the texts must also follow the order of OptionFault.
static_assert(sizeof faultTexts / sizeof faultTexts[0] == OPTION_UNCLOSED_QUOTE + 1, "one text per fault");

void formatOptionFault(char *dest, size_t size, const SetupOptions &options) {
    if (options.fault == OPTION_FINE) {
        copyTextTo(dest, size, OPTION_LIST_TEXT);
        return;
    }
    // The longest text adds about 100 characters to a word of at most 63, so the line fits.
    char line[OPTION_WORD_SIZE + 160];
    formatTextTo(line, sizeof line, faultTexts[options.fault], options.faultWord);
    formatTextTo(dest, size, "%s\n\n%s", line, OPTION_LIST_TEXT);
}
