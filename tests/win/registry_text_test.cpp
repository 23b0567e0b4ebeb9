// The one reader of REG_SZ texts on the real registry: a stored text without
// its terminator, one that does not fit and one of another type. Wine's ANSI
// reader adds a missing terminator itself where there is room; Windows does not.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "state/registry_text_win.h"

namespace {

// A key of this test's own, beside the other tests' keys.
const char TEST_KEY[] = "Software\\Quelt tests\\registry text";

}  // namespace

TEST(RegistryText, EveryTextReadIsTerminatedAndWhatDoesNotFitOrIsNoTextIsRefused) {
    HKEY key = nullptr;
    RegDeleteKeyA(HKEY_CURRENT_USER, TEST_KEY);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, TEST_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    struct Case {
        const char *what;
        DWORD type;
        std::string data;  // stored as it is: a terminator only where the case has one
        bool read;
        const char *text;
    };
    const Case cases[] = {
        {"a terminated text", REG_SZ, std::string("C:\\Quelt", 9), true, "C:\\Quelt"},
        {"a text stored without its terminator", REG_SZ, "C:\\Quelt", true, "C:\\Quelt"},
        {"a text of the buffer's whole size, unterminated", REG_SZ, "1234567890123456", false, ""},
        {"a text with its terminator one past the buffer", REG_SZ, std::string("1234567890123456", 17), false, ""},
        {"a number", REG_DWORD, std::string("\x01\x00\x00\x00", 4), false, ""},
        {"an expandable text", REG_EXPAND_SZ, std::string("%TEMP%", 7), false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(RegSetValueExA(key, "value", 0, c.type, reinterpret_cast<const BYTE *>(c.data.data()),
                                 static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS);
        char text[16];
        std::memset(text, 'X', sizeof text);
        EXPECT_EQ(readRegistryText(key, "value", text), c.read);
        EXPECT_TRUE(std::memchr(text, 0, sizeof text)) << "the buffer holds a terminator";
        EXPECT_STREQ(text, c.text);
    }
    char text[16] = "X";
    EXPECT_FALSE(readRegistryText(key, "missing", text));
    EXPECT_STREQ(text, "");
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_CURRENT_USER, TEST_KEY);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Quelt tests");
}
