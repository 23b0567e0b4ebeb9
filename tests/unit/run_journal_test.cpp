// The run journal's entries and the uninstall record as bytes: what is
// written reads back the same, and a cut or damaged record is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "install/crc32.h"
#include "install/run_journal.h"

namespace {

// Entries are built in memory, encoded to bytes, damaged in various ways and decoded again. An
// encoder returns the number of bytes written, 0 meaning a refusal, and a decoder returns false
// unless it is given exactly the bytes of one whole entry or record. Records are filled through
// mergeRecordEntry, which matches by path, and the last test checks the order in which their
// folders are listed. entryOf starts from a zeroed entry and copies at most one byte less than
// each text field holds, so both texts end in a NUL.
JournalEntry entryOf(uint8_t kind, const char *path = "", const char *other = "", uint32_t size = 0,
                     uint32_t crc = 0) {
    JournalEntry entry = {};
    entry.kind = kind;
    std::strncpy(entry.path, path, sizeof entry.path - 1);
    std::strncpy(entry.other, other, sizeof entry.other - 1);
    entry.size = size;
    entry.crc = crc;
    return entry;
}

// The longest text a path field can hold together with its NUL.
const std::string longest(JOURNAL_PATH_SIZE - 1, 'p');

// One entry of every kind, the longest texts among them.
std::vector<JournalEntry> everyKind() {
    return {
        entryOf(JOURNAL_RUN, "C:\\Program Files\\Quelt", "", 0xABCDEF, 0),
        entryOf(JOURNAL_FOLDER, "C:\\Program Files\\Quelt\\pages"),
        entryOf(JOURNAL_TEMPORARY, "C:\\Quelt\\~qs16abcdef.tmp"),
        entryOf(JOURNAL_ASIDE, "C:\\Quelt\\quelt.exe", "C:\\Quelt\\~qs16abcdef.bak", 123456, 0xDEADBEEF),
        entryOf(JOURNAL_PLACED, "C:\\Quelt\\quelt.exe", "", 0xFFFFFFFF, 0),
        entryOf(JOURNAL_LINK, "C:\\Start\\Quelt.lnk", "C:\\Quelt\\quelt.exe"),
        entryOf(JOURNAL_COMPLETE),
        entryOf(JOURNAL_ASIDE, longest.c_str(), longest.c_str(), 1, 2),
    };
}

void expectSame(const JournalEntry &a, const JournalEntry &b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_STREQ(a.path, b.path);
    EXPECT_STREQ(a.other, b.other);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.crc, b.crc);
}

}  // namespace

TEST(RunJournal, EveryKindReadsBackAsWritten) {
    for (const JournalEntry &entry : everyKind()) {
        uint8_t bytes[JOURNAL_ENTRY_BYTES];
        const size_t length = encodeJournalEntry(entry, bytes, sizeof bytes);
        ASSERT_GT(length, 0u) << int(entry.kind);
        // Not initialised: the decoder has to set every field itself, an empty second text
        // included, or the comparison fails.
        JournalEntry read;
        ASSERT_TRUE(decodeJournalEntry(bytes, length, read));
        expectSame(read, entry);
    }
}

TEST(RunJournal, AnEntryCutAtEveryByteOrWithAnyByteChangedIsRefused) {
    for (const JournalEntry &entry : everyKind()) {
        // The spare bytes leave room for the one written after the end, should an entry fill the
        // whole limit.
        uint8_t bytes[JOURNAL_ENTRY_BYTES + 8];
        const size_t length = encodeJournalEntry(entry, bytes, sizeof bytes);
        ASSERT_GT(length, 0u);
        JournalEntry read;
        // Cut 0 is the empty input. The refusal must come from the length given, since the
        // remaining bytes still lie in the buffer.
        for (size_t cut = 0; cut < length; ++cut) EXPECT_FALSE(decodeJournalEntry(bytes, cut, read)) << cut;
        // Bytes after the end are no part of it.
        bytes[length] = 0;
        EXPECT_FALSE(decodeJournalEntry(bytes, length + 1, read));
        for (size_t at = 0; at < length; ++at) {
            // The lowest and the highest bit are changed one at a time, and the same XOR puts the
            // byte back. A CRC-32 detects any single changed bit, so a change that leaves a path
            // readable is refused too.
            for (uint8_t flip : {uint8_t(1), uint8_t(0x80)}) {
                bytes[at] ^= flip;
                EXPECT_FALSE(decodeJournalEntry(bytes, length, read)) << "byte " << at;
                bytes[at] ^= flip;
            }
        }
        // Shows that each change was undone; otherwise the refusals above could stem from earlier
        // damage.
        EXPECT_TRUE(decodeJournalEntry(bytes, length, read));
    }
}

TEST(RunJournal, IllFormedEntriesAreNotWritten) {
    uint8_t bytes[JOURNAL_ENTRY_BYTES];
    const JournalEntry cases[] = {
        entryOf(0, "C:\\a"),                       // no such kind
        entryOf(99, "C:\\a"),
        entryOf(JOURNAL_FOLDER, ""),               // a folder without a path
        entryOf(JOURNAL_LINK, "C:\\a.lnk", ""),    // a link without a target
        entryOf(JOURNAL_ASIDE, "C:\\a", ""),       // a backup without its name
    };
    for (const JournalEntry &entry : cases) EXPECT_EQ(encodeJournalEntry(entry, bytes, sizeof bytes), 0u);
    JournalEntry unterminated = entryOf(JOURNAL_FOLDER, "x");
    // With x up to the last byte the field has no NUL, so the encoder must look for the end within
    // the field's size and not run on into what follows.
    std::memset(unterminated.path, 'x', sizeof unterminated.path);
    EXPECT_EQ(encodeJournalEntry(unterminated, bytes, sizeof bytes), 0u);
    // A buffer too small for the entry takes nothing that reads as one.
    const JournalEntry folder = entryOf(JOURNAL_FOLDER, "C:\\Quelt");
    // The exact length is measured first, so that the loop can try each smaller size up to one
    // byte short.
    const size_t whole = encodeJournalEntry(folder, bytes, sizeof bytes);
    for (size_t size = 0; size < whole; ++size) EXPECT_EQ(encodeJournalEntry(folder, bytes, size), 0u);
}

TEST(RunJournal, ATextWithAZeroByteInItIsRefusedEvenWithARightChecksum) {
    JournalEntry folder = entryOf(JOURNAL_FOLDER, "C:\\ab");
    uint8_t bytes[JOURNAL_ENTRY_BYTES];
    const size_t length = encodeJournalEntry(folder, bytes, sizeof bytes);
    ASSERT_GT(length, 4u);
    bytes[1 + 2 + 3] = 0;  // the "a", after the kind and the text's length
    // The checksum covers all but the last four bytes and is stored there, lowest byte first.
    // Without this step the entry would be refused for its checksum, and the zero byte would go
    // untested.
    const uint32_t crc = crc32Update(CRC32_START, bytes, length - 4);
    for (int i = 0; i < 4; ++i) bytes[length - 4 + size_t(i)] = uint8_t(crc >> (8 * i));
    JournalEntry read;
    EXPECT_FALSE(decodeJournalEntry(bytes, length, read));
}

namespace {

// One static record is refilled at each call, so changes made by one test are gone at the next
// call, and a reference from an earlier call sees the new content. Entries keep the order of
// merging: the file lands at index 3 and the link at 4, which RunsMergeByPath relies on.
InstallRecord &sampleRecord() {
    static InstallRecord record;
    // Setting count to 0 is enough to empty the record; whatever older entries still hold beyond
    // it does not count.
    record.count = 0;
    mergeRecordEntry(record, entryOf(JOURNAL_FOLDER, "C:\\p1"));
    mergeRecordEntry(record, entryOf(JOURNAL_FOLDER, "C:\\p1\\Quelt"));
    mergeRecordEntry(record, entryOf(JOURNAL_FOLDER, "C:\\p1\\Quelt\\pages"));
    mergeRecordEntry(record, entryOf(JOURNAL_PLACED, "C:\\p1\\Quelt\\quelt.exe", "", 1000, 0x12345678));
    mergeRecordEntry(record, entryOf(JOURNAL_LINK, "C:\\Menu\\Quelt\\Quelt.lnk", "C:\\p1\\Quelt\\quelt.exe"));
    return record;
}

}  // namespace

TEST(InstallRecordBytes, ARecordCutAtEveryByteIsWholeOrRefused) {
    const InstallRecord &record = sampleRecord();
    static uint8_t bytes[RECORD_BYTE_LIMIT];
    const size_t length = encodeInstallRecord(record, bytes, sizeof bytes);
    ASSERT_GT(length, 0u);
    static InstallRecord read;
    ASSERT_TRUE(decodeInstallRecord(bytes, length, read));
    ASSERT_EQ(read.count, record.count);
    for (int at = 0; at < record.count; ++at) expectSame(read.entries[at], record.entries[at]);
    for (size_t cut = 0; cut < length; ++cut) {
        EXPECT_FALSE(decodeInstallRecord(bytes, cut, read)) << cut;
        // A refusal must also empty the record, which held five entries from the successful read,
        // so that a caller finds nothing to act on.
        EXPECT_EQ(read.count, 0);
    }
    for (size_t at = 0; at < length; ++at) {
        // 0x20 turns a letter into its other case, so C:\p1 becomes c:\p1, still a usable path for
        // the same folder. It must be refused all the same.
        bytes[at] ^= 0x20;
        EXPECT_FALSE(decodeInstallRecord(bytes, length, read)) << "byte " << at;
        bytes[at] ^= 0x20;
    }
}

TEST(InstallRecordBytes, RunsMergeByPath) {
    InstallRecord &record = sampleRecord();
    const int before = record.count;
    // The same folder in other letters is named once; a file's new bytes and a
    // link's new target take the old ones' place.
    EXPECT_TRUE(mergeRecordEntry(record, entryOf(JOURNAL_FOLDER, "c:\\P1\\quelt")));
    EXPECT_TRUE(mergeRecordEntry(record, entryOf(JOURNAL_PLACED, "C:\\p1\\Quelt\\QUELT.EXE", "", 2000, 7)));
    EXPECT_TRUE(mergeRecordEntry(record, entryOf(JOURNAL_LINK, "C:\\Menu\\Quelt\\Quelt.lnk", "C:\\x\\quelt.exe")));
    EXPECT_EQ(record.count, before);
    EXPECT_EQ(record.entries[3].size, 2000u);
    EXPECT_STREQ(record.entries[4].other, "C:\\x\\quelt.exe");
    // A second Start Menu folder and its link are added beside the first.
    EXPECT_TRUE(mergeRecordEntry(record, entryOf(JOURNAL_FOLDER, "C:\\Other\\Quelt")));
    // A link is matched by its whole path, not by its file name: Quelt.lnk in another folder is a
    // second entry.
    EXPECT_TRUE(mergeRecordEntry(record, entryOf(JOURNAL_LINK, "C:\\Other\\Quelt\\Quelt.lnk", "C:\\p1\\Quelt\\quelt.exe")));
    EXPECT_EQ(record.count, before + 2);
    // Journal-only kinds never enter the record.
    EXPECT_FALSE(mergeRecordEntry(record, entryOf(JOURNAL_ASIDE, "C:\\a", "C:\\b", 1, 1)));
    EXPECT_FALSE(mergeRecordEntry(record, entryOf(JOURNAL_TEMPORARY, "C:\\a")));
    EXPECT_FALSE(mergeRecordEntry(record, entryOf(JOURNAL_COMPLETE)));
}

TEST(InstallRecordBytes, TheRecordIsBoundedAndTheLargestInstallationFits) {
    static InstallRecord record;
    record.count = 0;
    // The largest installation: a folder of 247 characters with every typed
    // parent the setup makes, its subfolders, a Start Menu folder, 24 files
    // of 259 characters and three links of 259 characters.
    const std::string dir(247, 'd');
    for (int parent = 0; parent < RECORD_PARENT_LIMIT; ++parent)
        ASSERT_TRUE(mergeRecordEntry(record, entryOf(JOURNAL_FOLDER, (dir.substr(0, 200) + std::to_string(parent)).c_str())));
    for (const char *folder : {"a", "b", "c", "d"})
        ASSERT_TRUE(mergeRecordEntry(record, entryOf(JOURNAL_FOLDER, (dir.substr(0, 246) + folder).c_str())));
    // Counting from 100000000 keeps the number at nine digits, so each path has exactly 250 + 9 =
    // 259 characters. The temporary string lives until the whole call ends, and entryOf has copied
    // it by then.
    for (int file = 0; file < 24; ++file)
        ASSERT_TRUE(mergeRecordEntry(record, entryOf(JOURNAL_PLACED, (std::string(250, 'f') + std::to_string(100000000 + file)).c_str(), "", 1, 2)));
    for (int link = 0; link < 3; ++link)
        ASSERT_TRUE(mergeRecordEntry(record, entryOf(JOURNAL_LINK, (std::string(250, 'l') + std::to_string(100000000 + link)).c_str(), std::string(259, 't').c_str())));
    // The buffer is 100 bytes larger than the limit, so a record slightly over it would show in
    // the length and not merely be stopped by the buffer.
    static uint8_t bytes[RECORD_BYTE_LIMIT + 100];
    const size_t length = encodeInstallRecord(record, bytes, sizeof bytes);
    EXPECT_GT(length, 0u);
    EXPECT_LE(length, RECORD_BYTE_LIMIT);
    // Past the entry limit nothing is added; past the byte limit nothing is written.
    while (record.count < RECORD_ENTRY_LIMIT)
        ASSERT_TRUE(mergeRecordEntry(record, entryOf(JOURNAL_FOLDER, (std::string(250, 'x') + std::to_string(100000 + record.count)).c_str())));
    EXPECT_FALSE(mergeRecordEntry(record, entryOf(JOURNAL_FOLDER, "C:\\one more")));
    EXPECT_EQ(encodeInstallRecord(record, bytes, sizeof bytes), 0u);
}

// The expected order follows path length: 18, 13, 12, 6 and 4 characters. A folder's path is
// longer than its parent's, so each subfolder comes before the folder that holds it, as removal
// needs. Unrelated folders such as C:\Menu\Quelt may fall in between.
TEST(InstallRecordBytes, FoldersComeDeepestFirst) {
    static InstallRecord record;
    record.count = 0;
    for (const char *path : {"C:\\a", "C:\\a\\b\\Quelt", "C:\\a\\b", "C:\\a\\b\\Quelt\\pages", "C:\\Menu\\Quelt"})
        mergeRecordEntry(record, entryOf(JOURNAL_FOLDER, path));
    // A file, even in the deepest folder, must not be listed, so the count below stays at five.
    mergeRecordEntry(record, entryOf(JOURNAL_PLACED, "C:\\a\\b\\Quelt\\pages\\index.dat", "", 1, 1));
    int order[RECORD_ENTRY_LIMIT];
    // order receives indices into record.entries, and the return value says how many were filled
    // in.
    const int count = recordFoldersDeepestFirst(record, order, RECORD_ENTRY_LIMIT);
    ASSERT_EQ(count, 5);
    std::vector<std::string> seen;
    for (int at = 0; at < count; ++at) seen.push_back(record.entries[order[at]].path);
    EXPECT_EQ(seen, (std::vector<std::string>{"C:\\a\\b\\Quelt\\pages", "C:\\Menu\\Quelt", "C:\\a\\b\\Quelt", "C:\\a\\b",
                                              "C:\\a"}));
}
