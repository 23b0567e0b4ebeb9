// The few C library functions of the programs that link without the C runtime:
// those the compiler emits by itself and those the portable code calls.
#include <climits>
#include <cstddef>

// Built only into SETUP.EXE, quelt.exe and removeapp.exe, as plain code (no
// link-time optimisation, no builtins, no loop-to-call patterns), so that the
// compiler cannot turn a loop below back into a call of the function it
// defines. The native unit test builds it under other names (BARE_RUNTIME_NAME).

#ifndef BARE_RUNTIME_NAME
#define BARE_RUNTIME_NAME(name) name
#endif

#define BARE_RUNTIME_FUNCTION extern "C" __attribute__((optimize("no-tree-loop-distribute-patterns")))

BARE_RUNTIME_FUNCTION void *BARE_RUNTIME_NAME(memcpy)(void *dest, const void *src, size_t count) {
    unsigned char *to = static_cast<unsigned char *>(dest);
    const unsigned char *from = static_cast<const unsigned char *>(src);
    while (count--) *to++ = *from++;
    return dest;
}

BARE_RUNTIME_FUNCTION void *BARE_RUNTIME_NAME(memmove)(void *dest, const void *src, size_t count) {
    unsigned char *to = static_cast<unsigned char *>(dest);
    const unsigned char *from = static_cast<const unsigned char *>(src);
    if (to < from) {
        while (count--) *to++ = *from++;
    } else if (to > from) {
        // Backwards, so that an overlapping source is read before it is overwritten.
        while (count--) to[count] = from[count];
    }
    return dest;
}

BARE_RUNTIME_FUNCTION void *BARE_RUNTIME_NAME(memset)(void *dest, int value, size_t count) {
    unsigned char *to = static_cast<unsigned char *>(dest);
    while (count--) *to++ = static_cast<unsigned char>(value);
    return dest;
}

// Bytes compare as unsigned char, as the C library's do.
BARE_RUNTIME_FUNCTION int BARE_RUNTIME_NAME(memcmp)(const void *left, const void *right, size_t count) {
    const unsigned char *a = static_cast<const unsigned char *>(left);
    const unsigned char *b = static_cast<const unsigned char *>(right);
    for (; count; --count, ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
    }
    return 0;
}

BARE_RUNTIME_FUNCTION void *BARE_RUNTIME_NAME(memchr)(const void *src, int value, size_t count) {
    const unsigned char *at = static_cast<const unsigned char *>(src);
    for (; count; --count, ++at) {
        if (*at == static_cast<unsigned char>(value)) return const_cast<unsigned char *>(at);
    }
    return nullptr;
}

BARE_RUNTIME_FUNCTION size_t BARE_RUNTIME_NAME(strlen)(const char *text) {
    size_t length = 0;
    while (text[length]) ++length;
    return length;
}

BARE_RUNTIME_FUNCTION size_t BARE_RUNTIME_NAME(strnlen)(const char *text, size_t most) {
    size_t length = 0;
    while (length < most && text[length]) ++length;
    return length;
}

BARE_RUNTIME_FUNCTION int BARE_RUNTIME_NAME(strcmp)(const char *left, const char *right) {
    const unsigned char *a = reinterpret_cast<const unsigned char *>(left);
    const unsigned char *b = reinterpret_cast<const unsigned char *>(right);
    while (*a && *a == *b) ++a, ++b;
    return *a == *b ? 0 : (*a < *b ? -1 : 1);
}

BARE_RUNTIME_FUNCTION int BARE_RUNTIME_NAME(strncmp)(const char *left, const char *right, size_t most) {
    const unsigned char *a = reinterpret_cast<const unsigned char *>(left);
    const unsigned char *b = reinterpret_cast<const unsigned char *>(right);
    for (; most; --most, ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (!*a) return 0;
    }
    return 0;
}

// The terminating NUL counts as part of the text: strchr(s, 0) finds it.
BARE_RUNTIME_FUNCTION char *BARE_RUNTIME_NAME(strchr)(const char *text, int value) {
    const char wanted = static_cast<char>(value);
    for (;; ++text) {
        if (*text == wanted) return const_cast<char *>(text);
        if (!*text) return nullptr;
    }
}

// As the C library's: blanks, a sign, base 0 (prefix 0x or 0 chooses), 2 to
// 36; an overflow gives ULONG_MAX; end names the first byte not taken, or the
// text itself when no digit was. errno is the runtime's and stays untouched.
BARE_RUNTIME_FUNCTION unsigned long BARE_RUNTIME_NAME(strtoul)(const char *text, char **end, int base) {
    const char *at = text;
    while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    const bool hexPrefix = at[0] == '0' && (at[1] == 'x' || at[1] == 'X');
    auto digitOf = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'z') return c - 'a' + 10;
        if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
        return 99;
    };
    if ((base == 0 || base == 16) && hexPrefix && digitOf(at[2]) < 16) {
        at += 2;
        base = 16;
    } else if (base == 0) {
        base = at[0] == '0' ? 8 : 10;
    }
    if (base < 2 || base > 36) {
        if (end) *end = const_cast<char *>(text);
        return 0;
    }
    unsigned long value = 0;
    bool overflow = false;
    const char *digits = at;
    for (int digit; (digit = digitOf(*at)) < base; ++at) {
        const unsigned long ubase = static_cast<unsigned long>(base);
        if (value > (ULONG_MAX - static_cast<unsigned long>(digit)) / ubase) overflow = true;
        value = value * ubase + static_cast<unsigned long>(digit);
    }
    if (end) *end = const_cast<char *>(at == digits ? text : at);
    if (overflow) return ULONG_MAX;
    return negative ? 0 - value : value;
}

#if defined(_WIN32) && defined(__i386__)
// The compiler's helpers that link-time code generation calls: 64-bit
// division and the stack probe of large frames. This linker (binutils 2.40)
// crashes when such a helper is first asked for after that code is made, so
// this table asks for them while the objects are read. Nothing refers to it
// and the link drops it; the helpers stay. Only the helpers the programs call
// are listed, and __divdi3, which signed 64-bit quotients take: a link that
// crashes after new 64-bit arithmetic names the helper to add here. The
// programs divide no unsigned 64-bit value (the free space and the progress
// bar's step divide in 32-bit steps), so __udivdi3 is not asked for.
extern "C" {
long long __divdi3(long long, long long);
void __chkstk_ms();
}
__attribute__((section(".rdata$bareRuntimeHelpers"))) extern const void *const bareRuntimeHelpers[];
const void *const bareRuntimeHelpers[] = {
    reinterpret_cast<const void *>(__divdi3),
    reinterpret_cast<const void *>(__chkstk_ms),
};
#endif
