// The setup's own bounded formatter held against the host's snprintf: every
// conversion the program writes, each cut at every buffer size.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "state/lead_bytes.h"
#include "state/text.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// formatTextTo and snprintf with the same format and arguments, into buffers
// of every size from 0 to two bytes past the whole text: the same bytes, the
// terminator after what fitted, "whole" exactly when nothing was cut, and not
// a byte written past the size given.
template <typename... Arguments> void expectLikeHost(const char *format, Arguments... arguments) {
    SCOPED_TRACE(format);
    const int wanted = std::snprintf(nullptr, 0, format, arguments...);
    ASSERT_GE(wanted, 0);
    const size_t whole = static_cast<size_t>(wanted);
    for (size_t size = 0; size <= whole + 2; ++size) {
        char host[256], ours[256];
        ASSERT_LT(whole + 3, sizeof ours);
        std::memset(host, '#', sizeof host);
        std::memset(ours, '#', sizeof ours);
        std::snprintf(host, size, format, arguments...);
        const bool fitted = formatTextTo(ours, size, format, arguments...);
        EXPECT_EQ(fitted, size > whole) << "size " << size;
        EXPECT_EQ(std::memcmp(ours, host, sizeof ours), 0)
            << "size " << size << ": \"" << std::string(ours, strnlen(ours, size)) << "\" against \""
            << std::string(host, strnlen(host, size)) << "\"";
    }
}
#pragma GCC diagnostic pop

}  // namespace

TEST(TextFormat, EveryConversionAgreesWithTheHostAtEverySize) {
    setLeadByteRanges(nullptr, 0);
    // The program's own formats, with the values they meet.
    expectLikeHost("%d", 0);
    expectLikeHost("%d", 100);
    expectLikeHost("FILE%d", 23);
    expectLikeHost("%s%s", "C:\\Program Files\\Quelt", "\\removeapp.exe");
    expectLikeHost("\"%s%s\"", "C:\\Quelt", "\\removeapp.exe");
    expectLikeHost("%s%s%lu.%u", "C:\\TEMP\\", "QueltSetup.", 4294967295ul, 7u);
    expectLikeHost("%s\\~qs*", "C:\\Quelt");
    expectLikeHost(" Available: %lu KB, Required: %d KB", 0ul, 6440);
    expectLikeHost(" Available: %lu KB, Required: %d KB", 4294967295ul, -6440);
    expectLikeHost("%.*s\\~qs%02d%06x.%s", 8, "C:\\Quelt\\pages", 3, 0xabcdefu, "tmp");
    expectLikeHost("%.*s\\~qs%02d%06x.%s", 0, "C:\\Quelt", 23, 0x1234567u, "");
    expectLikeHost("Unable to copy a file:\nFrom=%.*s\nTo=%.*s\nProgram will exit", 3, "D:\\TEXT01.TX_", 40,
                   "C:\\Quelt\\text01.txt");
    expectLikeHost("There is no drive %c: on this computer.", 'Q');
    expectLikeHost("\n- the shortcuts %s", "");
    // Every form the formatter takes, at its edges.
    expectLikeHost("%d|%i|%d|%d", INT_MIN, INT_MAX, -1, 0);
    expectLikeHost("%ld|%ld|%lu|%lu", LONG_MIN, LONG_MAX, 0ul, ULONG_MAX);
    expectLikeHost("%u|%u|%x|%X|%x|%lx", 0u, UINT_MAX, 0u, 0xBEEFu, UINT_MAX, 0x7ffffffful);
    expectLikeHost("[%5d][%-5d][%05d][%-05d][%05d][%2d]", 42, 42, 42, 42, -42, 12345);
    expectLikeHost("[%*d][%*d][%0*x][%.3d][%.0d][%.0d][%8.3d][%-8.3d]", 6, 7, -6, 7, 4, 10u, 5, 0, 9, -12, -12);
    expectLikeHost("[%5s][%-5s][%.2s][%.*s][%.*s][%7.3s][%s]", "ab", "ab", "abc", -1, "abc", 2, "abc", "abcdef", "");
    expectLikeHost("[%c][%3c][%-3c][%c]", 'a', 'b', 'c', '\xE9');
    expectLikeHost("[%*s][%-*d]", -3, "a", -4, 5);
    expectLikeHost("100%% of %d%%", 24);
    expectLikeHost("\xC3\xA9t\xC3\xA9 %s \xE9", "\x80\xFF");
    expectLikeHost("");
    expectLikeHost("no conversion at all");
}

TEST(TextFormat, AnUnknownConversionIsWrittenAsItStands) {
    // The compiler checks every format of the program; one that reaches the
    // formatter unchecked still gives a bounded, terminated text.
    char text[32];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
    EXPECT_TRUE(formatTextTo(text, sizeof text, "a%qb%", 1));
#pragma GCC diagnostic pop
    EXPECT_STREQ(text, "a%qb%");
}
