// The option words of the argument string, the message of a refused one, the
// exit code of each ending, and the form of a log line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/exit_codes.h"
#include "state/setup_log.h"
#include "state/setup_options.h"

// An argument string goes through holdsOptions, which decides whether it is made of options at
// all, and readOptions, which fills a SetupOptions from its words. The first fault and its word
// are kept in that record, and reading goes on past them, so later words still take effect.
// formatOptionFault turns the record into the message. The remaining tests give each ending its
// exit code and check that a log event stays on one line within its buffer.
TEST(SetupOptions, OnlyAStringThatBeginsWithASlashHoldsOptions) {
    EXPECT_TRUE(holdsOptions("/S"));
    EXPECT_TRUE(holdsOptions("  \t/d=C:\\x"));
    EXPECT_FALSE(holdsOptions("D:\\"));
    EXPECT_TRUE(holdsOptions("\"/D=C:\\My Apps\\Quelt\" /S"));  // a first word quoted whole
    // The quote is passed over and the first character inside it decides: here that is D, and in
    // the next string there is none.
    EXPECT_FALSE(holdsOptions("\"D:\\my setup\""));
    EXPECT_FALSE(holdsOptions("\"\""));
    // A slash later in the string does not count.
    EXPECT_FALSE(holdsOptions("D:\\ /S"));
    EXPECT_FALSE(holdsOptions(""));
    EXPECT_FALSE(holdsOptions(nullptr));
}

TEST(SetupOptions, WordsValuesQuotesAndCase) {
    struct Case {
        const char *arguments;
        bool silent, help;
        const char *destination, *group, *log;
    } cases[] = {
        {"/S", true, false, "", "", ""},
        {"/s", true, false, "", "", ""},
        {"/?", false, true, "", "", ""},
        {"/S /D=C:\\Apps\\Quelt /LOG=C:\\Temp\\quelt.log", true, false, "C:\\Apps\\Quelt", "", "C:\\Temp\\quelt.log"},
        {"/d=\"C:\\My Apps\\Quelt\"", false, false, "C:\\My Apps\\Quelt", "", ""},
        {"\"/D=C:\\My Apps\\Quelt\" /s", true, false, "C:\\My Apps\\Quelt", "", ""},
        {"/Log=\"C:\\Temp\\a b.log\"  \t /g=Tools", false, false, "", "Tools", "C:\\Temp\\a b.log"},
        {"/G=\"C:\\Start Menu\\Programs\\My Tools\"   ", false, false, "", "C:\\Start Menu\\Programs\\My Tools", ""},
        {"/D=C:\\a=b", false, false, "C:\\a=b", "", ""},  // only the first "=" ends the name
        {"/D=C:\\\x83\x5C\\Quelt", false, false, "C:\\\x83\x5C\\Quelt", "", ""},  // double-byte bytes stay
    };
    for (const Case &c : cases) {
        // Not initialised here, so readOptions must set each field, those of options not given
        // included.
        SetupOptions options;
        EXPECT_TRUE(readOptions(c.arguments, &options)) << c.arguments << ": " << options.faultWord;
        EXPECT_EQ(options.silent, c.silent) << c.arguments;
        EXPECT_EQ(options.help, c.help) << c.arguments;
        EXPECT_STREQ(options.destination, c.destination) << c.arguments;
        EXPECT_STREQ(options.group, c.group) << c.arguments;
        EXPECT_STREQ(options.logPath, c.log) << c.arguments;
        EXPECT_EQ(options.fault, OPTION_FINE);
    }
}

// The word is kept as typed, so /S /s reports the second word in its small letter and an empty
// quoted value keeps its quotes. A blank outside quotes ends a word, which is why C:\Program
// Files\Quelt fails at Files\Quelt. With two faults, as in /D= /X, the earlier one stands.
TEST(SetupOptions, FaultsNameTheirWordAndTheFirstOneCounts) {
    struct Case {
        const char *arguments;
        OptionFault fault;
        const char *word;
    } cases[] = {
        {"/X", OPTION_UNKNOWN, "/X"},
        {"/SILENT", OPTION_UNKNOWN, "/SILENT"},
        {"/", OPTION_UNKNOWN, "/"},
        {"/=C:\\x", OPTION_UNKNOWN, "/=C:\\x"},
        {"/S D:\\", OPTION_NOT_AN_OPTION, "D:\\"},
        {"/D=C:\\Program Files\\Quelt", OPTION_NOT_AN_OPTION, "Files\\Quelt"},  // a value with blanks wants quotes
        {"/D", OPTION_NEEDS_VALUE, "/D"},
        {"/LOG", OPTION_NEEDS_VALUE, "/LOG"},
        {"/S=1", OPTION_TAKES_NO_VALUE, "/S=1"},
        {"/?=", OPTION_TAKES_NO_VALUE, "/?="},
        {"/D=", OPTION_EMPTY_VALUE, "/D="},
        {"/G=\"\"", OPTION_EMPTY_VALUE, "/G=\"\""},
        {"/S /s", OPTION_REPEATED, "/s"},
        {"/D=C:\\a /d=C:\\b", OPTION_REPEATED, "/d=C:\\b"},
        {"/D=\"C:\\My Apps", OPTION_UNCLOSED_QUOTE, "/D=\"C:\\My Apps"},
        {"/X /Y", OPTION_UNKNOWN, "/X"},
        {"/D= /X", OPTION_EMPTY_VALUE, "/D="},
    };
    for (const Case &c : cases) {
        SetupOptions options;
        EXPECT_FALSE(readOptions(c.arguments, &options)) << c.arguments;
        EXPECT_EQ(options.fault, c.fault) << c.arguments;
        EXPECT_STREQ(options.faultWord, c.word) << c.arguments;
    }
}

TEST(SetupOptions, SilentAndLogCountEvenBesideAFault) {
    // So that a silent run with a bad option refuses without a window, and logs why.
    SetupOptions options;
    EXPECT_FALSE(readOptions("/X /S /LOG=C:\\q.log", &options));
    EXPECT_EQ(options.fault, OPTION_UNKNOWN);
    EXPECT_TRUE(options.silent);
    EXPECT_STREQ(options.logPath, "C:\\q.log");
}

TEST(SetupOptions, TwoThousandCharactersAreBoundedAndAWordAtFaultIsCut) {
    const std::string longest(PATH_SIZE - 1, 'a');
    SetupOptions options;
    // The joined string is gone after this line, so options must hold its own copy. PATH_SIZE - 1
    // characters are the most that fit with the NUL.
    EXPECT_TRUE(readOptions(("/D=" + longest).c_str(), &options));
    EXPECT_EQ(std::string(options.destination), longest);

    // With the drive in front the value has PATH_SIZE + 3 characters.
    const std::string tooLong = "/D=C:\\" + std::string(PATH_SIZE, 'b');
    EXPECT_FALSE(readOptions(tooLong.c_str(), &options));
    EXPECT_EQ(options.fault, OPTION_VALUE_TOO_LONG);
    // An overlong folder is dropped and not cut, because a shortened path would name a different
    // folder.
    EXPECT_STREQ(options.destination, "");
    EXPECT_EQ(std::string(options.faultWord).size(), size_t(OPTION_WORD_SIZE - 1));
    // The cut word fills its buffer, so its last three characters begin at OPTION_WORD_SIZE - 4,
    // and they are the dots.
    EXPECT_EQ(std::string(options.faultWord).substr(OPTION_WORD_SIZE - 4), "...");

    // A word longer than any buffer, quoted, then a valid option after it.
    const std::string huge = "\"/G=" + std::string(3 * PATH_SIZE, 'c') + "\" /S";
    // The scan has to find the closing quote beyond everything it can store; otherwise the rest of
    // the word would be taken for further words or /S would be lost.
    EXPECT_FALSE(readOptions(huge.c_str(), &options));
    EXPECT_EQ(options.fault, OPTION_VALUE_TOO_LONG);
    EXPECT_TRUE(options.silent);

    const std::string unknown = "/" + std::string(2000, 'Z');
    // Length does not hide the reason: 2001 characters with a wrong name are reported as unknown,
    // not as too long.
    EXPECT_FALSE(readOptions(unknown.c_str(), &options));
    EXPECT_EQ(options.fault, OPTION_UNKNOWN);
}

TEST(SetupOptions, TheMessageNamesTheOptionAndListsTheValidOnes) {
    SetupOptions options;
    readOptions("/Q", &options);
    char text[2000];
    formatOptionFault(text, sizeof text, options);
    const std::string message(text);
    EXPECT_NE(message.find("Setup does not know the option /Q."), std::string::npos) << message;
    // The line break in front asks for each option to begin a line of its own, so a mention inside
    // a sentence would not do.
    for (const char *listed : {"/S", "/D=", "/G=", "/LOG=", "/?"})
        EXPECT_NE(message.find(std::string("\n") + listed), std::string::npos) << listed;
    // The same options are read into again, so the fault left by /Q has to be reset. Without a
    // fault the text is the list alone.
    readOptions("/S", &options);
    formatOptionFault(text, sizeof text, options);
    EXPECT_STREQ(text, OPTION_LIST_TEXT);
}

// The second argument tells a run cancelled during the copy from one cancelled before it, and the
// third a partial installation from a full one. Closing gives the same codes as cancelling in both
// states.
TEST(ExitCodes, EachEndingGetsItsCode) {
    EXPECT_EQ(exitCodeOf(ENDED_DONE, true, false), EXIT_INSTALLED);
    EXPECT_EQ(exitCodeOf(ENDED_DONE, true, true), EXIT_INSTALLED_PARTLY);
    EXPECT_EQ(exitCodeOf(ENDED_FAILED, true, false), EXIT_COPY_FAILED);
    EXPECT_EQ(exitCodeOf(ENDED_CANCELLED, false, false), EXIT_CANCELLED_BEFORE);
    EXPECT_EQ(exitCodeOf(ENDED_CANCELLED, true, false), EXIT_CANCELLED_COPY);
    EXPECT_EQ(exitCodeOf(ENDED_CLOSED, false, false), EXIT_CANCELLED_BEFORE);
    EXPECT_EQ(exitCodeOf(ENDED_CLOSED, true, false), EXIT_CANCELLED_COPY);
}

TEST(SetupLog, ALineHasItsTimeOneEndAndNoBreakInside) {
    // Year, month, day, hour, minute, second and milliseconds. The single digits show the padding
    // with zeros, and 42 becomes .042.
    const LogTime time = {2026, 12, 19, 7, 5, 9, 42};
    char line[LOG_LINE_SIZE];
    // Each break character becomes one blank, so the \r\n before To leaves two.
    const size_t length = formatLogLine(line, sizeof line, time, "Unable to copy a file:\nFrom=a\r\nTo=b");
    EXPECT_STREQ(line, "2026-12-19 07:05:09.042 Unable to copy a file: From=a  To=b\r\n");
    EXPECT_EQ(length, std::string(line).size());
    // A null event counts as an empty one: the time, its blank and the line end are still written.
    formatLogLine(line, sizeof line, time, nullptr);
    EXPECT_STREQ(line, "2026-12-19 07:05:09.042 \r\n");
}

TEST(SetupLog, ALongEventIsCutWithinTheLine) {
    const LogTime time = {2026, 1, 2, 3, 4, 5, 6};
    const std::string event(5000, 'x');
    // 30 is the tightest size: 24 characters of time and blank, 5 of dots and line end, and the
    // NUL leave no room for the event. Size 40 leaves room for ten of the x's.
    for (size_t size : {size_t(LOG_LINE_SIZE), size_t(40), size_t(30)}) {
        // The extra bytes give the # at line[size] a place even when size is LOG_LINE_SIZE.
        char line[LOG_LINE_SIZE + 8];
        std::memset(line, '#', sizeof line);
        const size_t length = formatLogLine(line, size, time, event.c_str());
        const std::string text(line);
        EXPECT_EQ(length, text.size());
        EXPECT_EQ(length, size - 1) << size;
        EXPECT_EQ(text.substr(text.size() - 5), "...\r\n") << size;
        EXPECT_EQ(line[size], '#');  // nothing written past the buffer
    }
}
