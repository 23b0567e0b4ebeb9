// Which bytes of the ANSI code page lead a double-byte character, and the
// text rules that step over such characters. Portable: start-up fills the
// table once from the platform; an empty table is a single-byte code page.
#pragma once
#include <cstddef>

// Fills the table from lead-byte ranges in the platform's form: pairs of
// first and last byte, ended by a pair of zeros (at most maxBytes bytes are
// read). Null or an empty list clears the table.
void setLeadByteRanges(const unsigned char *ranges, size_t maxBytes);

// Fills the table once from the ANSI code page (Windows side only).
void loadLeadBytes();

bool isLeadByte(unsigned char byte);
// Whether the table holds any lead byte: false for a single-byte code page.
bool isDoubleByteCodePage();

// Bytes of the character that starts at text: 2 for a lead byte followed by
// a byte that is not the terminator, otherwise 1 (0 at the terminator).
size_t characterSize(const char *text);

// The last "\" of text that is a separator (never the trail byte of a
// double-byte character), or null.
const char *lastSeparator(const char *text);
char *lastSeparator(char *text);

// Whether the last character of text is a "\".
bool endsWithSeparator(const char *text);

// The longest length up to limit bytes that ends on a character boundary:
// cutting text there never leaves half a character. A lead byte just before
// the terminator (half a character left by an earlier cut) is left out too.
size_t characterBoundary(const char *text, size_t limit);

// Characters in text, a double-byte character counting once.
size_t characterCount(const char *text);

// Letters a to z become A to Z in place; trail bytes of double-byte
// characters stay as they are.
void upperCaseAscii(char *text);

// One byte's ASCII letter case: only A to Z and a to z change, so that a
// trail byte the caller has already stepped past is never taken for a letter.
constexpr bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr char upperCaseLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lowerCaseLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
