// The run journal's and the uninstall record's bytes: every entry carries its
// own CRC-32 and the record one over all of it, so that a cut or a damaged
// byte is refused, never read as something shorter.
#include "install/run_journal.h"

#include <cstring>

#include "install/crc32.h"
#include "state/lead_bytes.h"

namespace {

// Which fields each kind carries.
struct KindFields {
    // The encoder and the decoder both follow these flags, in this order, with numbers standing
    // for size and crc together. Changing a kind's flags changes its byte layout, so entries
    // already stored would no longer decode.
    bool path, other, numbers;
};

bool kindFields(uint8_t kind, KindFields &fields) {
    switch (kind) {
    case JOURNAL_RUN: fields = {true, false, true}; return true;
    case JOURNAL_FOLDER:
    case JOURNAL_TEMPORARY: fields = {true, false, false}; return true;
    case JOURNAL_ASIDE: fields = {true, true, true}; return true;
    case JOURNAL_PLACED: fields = {true, false, true}; return true;
    case JOURNAL_LINK: fields = {true, true, false}; return true;
    case JOURNAL_COMPLETE: fields = {false, false, false}; return true;
    case JOURNAL_KEY: fields = {true, true, true}; return true;
    default: return false;
    }
}

// Appends to dest and remembers failure: once a piece does not fit, fits stays false and later
// writes do nothing, so callers can test it once at the end. at never passes size, which keeps
// size - at from wrapping.
struct Writer {
    uint8_t *dest;
    size_t size, at;
    bool fits;
    void bytes(const void *from, size_t count) {
        if (!fits || count > size - at) {
            fits = false;
            return;
        }
        std::memcpy(dest + at, from, count);
        at += count;
    }
    // Low byte first, whatever the machine's order: 0x0102 in width 2 becomes 02 01. The width may
    // be at most 4, the size of le.
    void number(uint32_t value, int width) {
        uint8_t le[4];
        for (int i = 0; i < width; ++i) le[i] = uint8_t(value >> (8 * i));
        bytes(le, size_t(width));
    }
};

// The reading counterpart of Writer: after the first shortage whole stays false and number returns
// 0, so a 0 means something only while whole is true.
struct Reader {
    const uint8_t *bytes;
    size_t length, at;
    bool whole;
    uint32_t number(int width) {
        if (!whole || size_t(width) > length - at) {
            whole = false;
            return 0;
        }
        uint32_t value = 0;
        for (int i = 0; i < width; ++i) value |= uint32_t(bytes[at + size_t(i)]) << (8 * i);
        at += size_t(width);
        return value;
    }
    // A text of 1 to JOURNAL_PATH_SIZE - 1 bytes with no zero byte in it.
    void text(char (&dest)[JOURNAL_PATH_SIZE]) {
        // The count must stay below the array size to leave room for the terminator. A zero byte
        // inside would end the text before its stored length.
        const uint32_t count = number(2);
        if (!whole || count == 0 || count >= JOURNAL_PATH_SIZE || count > length - at ||
            std::memchr(bytes + at, 0, count)) {
            whole = false;
            return;
        }
        std::memcpy(dest, bytes + at, count);
        dest[count] = 0;
        at += count;
    }
};

// Counting stops at JOURNAL_PATH_SIZE, so an unterminated array is refused, not overrun. False
// means an empty or overlong text; lack of room shows only in out.fits.
bool writeText(Writer &out, const char *text) {
    size_t length = 0;
    while (length < JOURNAL_PATH_SIZE && text[length]) ++length;
    if (length == 0 || length >= JOURNAL_PATH_SIZE) return false;
    out.number(uint32_t(length), 2);
    out.bytes(text, length);
    return true;
}

constexpr char RECORD_MAGIC[4] = {'Q', 'R', 'E', 'C'};

// The kinds an install record may hold; merging, encoding and decoding it all refuse the others.
bool recordKind(uint8_t kind) { return kind == JOURNAL_FOLDER || kind == JOURNAL_LINK || kind == JOURNAL_PLACED; }

}  // namespace

// Writes the kind byte, the kind's fields and a CRC over both, and returns the length, or 0 on
// failure, when dest may be partly written. A JOURNAL_FOLDER entry for "C:\A" takes 1 + 2 + 4 + 4
// = 11 bytes.
size_t encodeJournalEntry(const JournalEntry &entry, uint8_t *dest, size_t size) {
    KindFields fields = {};
    if (!dest || !kindFields(entry.kind, fields)) return 0;
    Writer out = {dest, size, 0, true};
    out.number(entry.kind, 1);
    if (fields.path && !writeText(out, entry.path)) return 0;
    if (fields.other && !writeText(out, entry.other)) return 0;
    if (fields.numbers) {
        out.number(entry.size, 4);
        out.number(entry.crc, 4);
    }
    if (!out.fits) return 0;
    out.number(crc32Update(CRC32_START, dest, out.at), 4);
    return out.fits ? out.at : 0;
}

bool decodeJournalEntry(const uint8_t *bytes, size_t length, JournalEntry &entry) {
    std::memset(&entry, 0, sizeof entry);
    // Five bytes is the smallest entry: a kind without fields and its CRC. The test also keeps
    // length - 4 from wrapping.
    if (!bytes || length < 5) return false;
    if (crc32Update(CRC32_START, bytes, length - 4) != Reader{bytes + length - 4, 4, 0, true}.number(4)) return false;
    Reader in = {bytes, length - 4, 0, true};
    const uint8_t kind = uint8_t(in.number(1));
    KindFields fields = {};
    if (!kindFields(kind, fields)) return false;
    entry.kind = kind;
    if (fields.path) in.text(entry.path);
    if (fields.other) in.text(entry.other);
    if (fields.numbers) {
        entry.size = in.number(4);
        entry.crc = in.number(4);
    }
    // Bytes left over are refused like missing ones, and the fields already read are cleared so
    // that no partial entry remains.
    if (!in.whole || in.at != in.length) {
        std::memset(&entry, 0, sizeof entry);
        return false;
    }
    return true;
}

bool samePath(const char *a, const char *b) {
    for (; *a && *b; ++a, ++b)
        if (lowerCaseLetter(*a) != lowerCaseLetter(*b)) return false;
    // The loop stops at the end of the shorter path, so "C:\A" and "C:\AB" differ only here.
    return *a == 0 && *b == 0;
}

// An entry of the same kind and path is replaced in its place, so a repeated installation adds no
// duplicate and a full record can still take updates. Only a new path needs a free place.
bool mergeRecordEntry(InstallRecord &record, const JournalEntry &entry) {
    if (!recordKind(entry.kind)) return false;
    for (int at = 0; at < record.count; ++at) {
        JournalEntry &known = record.entries[at];
        if (known.kind != entry.kind || !samePath(known.path, entry.path)) continue;
        known = entry;
        return true;
    }
    if (record.count >= RECORD_ENTRY_LIMIT) return false;
    record.entries[record.count++] = entry;
    return true;
}

size_t encodeInstallRecord(const InstallRecord &record, uint8_t *dest, size_t size) {
    if (!dest || record.count < 0 || record.count > RECORD_ENTRY_LIMIT) return 0;
    // Keeps the encoder from producing a record longer than decodeInstallRecord accepts.
    if (size > RECORD_BYTE_LIMIT) size = RECORD_BYTE_LIMIT;
    Writer out = {dest, size, 0, true};
    out.bytes(RECORD_MAGIC, sizeof RECORD_MAGIC);
    out.number(uint32_t(record.count), 2);
    for (int at = 0; at < record.count; ++at) {
        if (!recordKind(record.entries[at].kind)) return 0;
        // Encoded apart first, because the entry's length has to be written ahead of its bytes.
        uint8_t one[JOURNAL_ENTRY_BYTES];
        const size_t length = encodeJournalEntry(record.entries[at], one, sizeof one);
        if (length == 0) return 0;
        out.number(uint32_t(length), 2);
        out.bytes(one, length);
    }
    if (!out.fits) return 0;
    out.number(crc32Update(CRC32_START, dest, out.at), 4);
    return out.fits ? out.at : 0;
}

bool decodeInstallRecord(const uint8_t *bytes, size_t length, InstallRecord &record) {
    // The count is set only once every byte has been accepted, so after a failure the record reads
    // as empty even if some entries were already filled in.
    record.count = 0;
    if (!bytes || length < sizeof RECORD_MAGIC + 2 + 4 || length > RECORD_BYTE_LIMIT) return false;
    if (std::memcmp(bytes, RECORD_MAGIC, sizeof RECORD_MAGIC) != 0) return false;
    if (crc32Update(CRC32_START, bytes, length - 4) != Reader{bytes + length - 4, 4, 0, true}.number(4)) return false;
    Reader in = {bytes, length - 4, sizeof RECORD_MAGIC, true};
    const uint32_t count = in.number(2);
    if (!in.whole || count > uint32_t(RECORD_ENTRY_LIMIT)) return false;
    for (uint32_t at = 0; at < count; ++at) {
        const uint32_t entryLength = in.number(2);
        if (!in.whole || entryLength > in.length - in.at) return false;
        JournalEntry &entry = record.entries[at];
        // Each entry's own CRC is tested here as well, and a length too short for an entry is
        // refused by the same call.
        if (!decodeJournalEntry(bytes + in.at, entryLength, entry) || !recordKind(entry.kind)) {
            record.count = 0;
            return false;
        }
        in.at += entryLength;
    }
    if (in.at != in.length) return false;
    record.count = int(count);
    return true;
}

// Fills order with indexes into record.entries and returns how many, at most size. A folder's path
// is longer than its parent's, so children come before parents: folder paths of lengths 4, 9 and 6
// give the order 1, 2, 0.
int recordFoldersDeepestFirst(const InstallRecord &record, int *order, int size) {
    int count = 0;
    for (int at = 0; at < record.count && count < size; ++at) {
        if (record.entries[at].kind != JOURNAL_FOLDER) continue;
        // Insertion by length, longest first; equal lengths keep their order.
        const size_t length = std::strlen(record.entries[at].path);
        int place = count;
        while (place > 0 && std::strlen(record.entries[order[place - 1]].path) < length) {
            order[place] = order[place - 1];
            --place;
        }
        order[place] = at;
        ++count;
    }
    return count;
}

// Writes four digits with leading zeros, 7 becoming "0007", so that names sort in the order of
// their places. With a limit above 10000 the names would repeat, as only the last four digits are
// kept.
bool journalValueName(char *dest, size_t size, int place) {
    if (place < 0 || place >= JOURNAL_ENTRY_LIMIT || !dest || size < 5) return false;
    for (int digit = 3; digit >= 0; --digit, place /= 10) dest[digit] = char('0' + place % 10);
    dest[4] = 0;
    return true;
}
