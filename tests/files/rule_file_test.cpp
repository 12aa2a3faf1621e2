/*
 * Checks the rule-file reader and writer against a byte layout the tests spell out: two magic
 * bytes, a signed little-endian 16-bit description length, the zero-ended description, ten rule
 * bytes, four colours of four bytes, a draw-upwards flag, a signed 16-bit line width and one byte
 * per start-line cell. knownRuleFile and knownRecord hold the same record, once as bytes and once
 * as fields, and patchedRuleFile replaces a run of those bytes at an offset to make odd or damaged
 * files. Writing must match the known bytes and survive a round trip. Reading must accept what the
 * layout allows and refuse damage with an error and a message naming the field, handing back an
 * empty record.
 */
#include "files/format/rule_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/known_rule_file.h"

namespace {

using testsupport::Bytes;
using testsupport::knownRuleFile;
using testsupport::patchedRuleFile;

// The record knownRuleFile holds.
RuleFileRecord knownRecord() {
    // With description "Hi" the known file lays out as: length at 2, "Hi" and its zero byte at 4
    // to 6, rule at 7 to 16, colours at 17 to 32, flag at 33, width at 34 and six cells at 36 to
    // 41, 42 bytes in all.
    RuleFileRecord r;
    r.description = "Hi";
    r.rule = {0, 2, 3, 1, 1, 2, 3, 0, 0, 3};
    r.colours = {0x000000, 0xFF0000, 0xFF00FF, 0xFFFFFF};
    r.drawUpwards = true;
    r.cells = {2, 2, 1, 3, 3, 3};
    return r;
}

// Both directions are checked against the same fixed bytes, so writer and reader cannot simply
// agree with each other on a wrong layout.
TEST(RuleFile, KnownRecordWritesTheLayoutByteForByteAndReadsBack) {
    const RuleFileBytes written = serialiseRuleFile(knownRecord());
    ASSERT_TRUE(written.status.ok()) << written.status.message;
    EXPECT_EQ(written.bytes, knownRuleFile);

    const RuleFileRead read = parseRuleFile(knownRuleFile);
    ASSERT_TRUE(read.status.ok()) << read.status.message;
    EXPECT_EQ(read.record, knownRecord());
}

// 200 random records with descriptions of 0 to 79 printable characters and start lines of 2 to
// 3001 cells, each written and read back to an equal record.
TEST(RuleFile, RandomRecordsSurviveARoundTrip) {
    std::mt19937 random(11);
    for (int n = 0; n < 200; ++n) {
        RuleFileRecord r;
        // Descriptions stay below 80 characters, the most the writer keeps, so none are cut and
        // the round trip is exact.
        r.description.assign(random() % 80, 'a');
        for (char& c : r.description) c = static_cast<char>(' ' + random() % 95);
        for (uint8_t& v : r.rule) v = static_cast<uint8_t>(random() % 4);
        for (uint32_t& c : r.colours) c = random() & 0xFFFFFF;
        r.drawUpwards = random() % 2;
        r.cells.resize(2 + random() % 3000);
        for (uint8_t& v : r.cells) v = static_cast<uint8_t>(random() % 4);

        const RuleFileBytes written = serialiseRuleFile(r);
        ASSERT_TRUE(written.status.ok()) << written.status.message;
        // 33 fixed bytes, then the description and its zero byte when there is one, then one byte
        // per cell: "Hi" and six cells give 33 + 3 + 6 = 42.
        EXPECT_EQ(written.bytes.size(), 33 + (r.description.empty() ? 0 : r.description.size() + 1) + r.cells.size());
        const RuleFileRead read = parseRuleFile(written.bytes);
        ASSERT_TRUE(read.status.ok()) << read.status.message;
        ASSERT_EQ(read.record, r) << "record " << n;
    }
}

TEST(RuleFile, WriterKeepsAtMost79CharactersAndWritesNothingForAnEmptyDescription) {
    RuleFileRecord r = knownRecord();
    r.description.assign(100, 'x');
    Bytes b = serialiseRuleFile(r).bytes;
    // 100 characters are cut to 79 plus the zero byte, so the length field reads 80 and the file
    // is 33 + 80 + 6 bytes.
    ASSERT_EQ(b.size(), 33u + 80u + 6u);
    EXPECT_EQ(b[2], 80);
    // The length's high byte comes second, since the field is little-endian.
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(b[4 + 78], 'x');
    EXPECT_EQ(b[4 + 79], 0);
    EXPECT_EQ(parseRuleFile(b).record.description, std::string(79, 'x'));

    r.description.clear();
    b = serialiseRuleFile(r).bytes;
    // An empty description has neither text nor zero byte: the length is 0 and the rule starts at
    // offset 4, its first entries 0 and 2 as in knownRecord.
    ASSERT_EQ(b.size(), 33u + 6u);
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(b[4], 0x00);  // the rule follows at once
    EXPECT_EQ(b[5], 0x02);

    // The text ends at its first zero byte.
    r.description = std::string("ab\0cd", 5);
    b = serialiseRuleFile(r).bytes;
    // Length 3 counts "ab" and its zero byte; nothing after the embedded zero is counted.
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(parseRuleFile(b).record.description, "ab");
}

TEST(RuleFile, WriterRefusesRecordsNoRuleFileHolds) {
    // Cell counts must lie from 2 to 32767, the positive range of the signed 16-bit width, and
    // each cell and rule entry must be 0 to 3.
    RuleFileRecord r = knownRecord();
    r.cells = {1};
    EXPECT_EQ(serialiseRuleFile(r).status.error, RuleFileError::RecordInvalid);
    r.cells.assign(32768, 0);
    EXPECT_EQ(serialiseRuleFile(r).status.error, RuleFileError::RecordInvalid);
    r.cells.assign(32767, 0);
    EXPECT_TRUE(serialiseRuleFile(r).status.ok());
    r = knownRecord();
    r.cells[3] = 4;
    EXPECT_EQ(serialiseRuleFile(r).status.error, RuleFileError::RecordInvalid);
    r = knownRecord();
    r.rule[9] = 200;
    const RuleFileBytes refused = serialiseRuleFile(r);
    EXPECT_EQ(refused.status.error, RuleFileError::RecordInvalid);
    // A refused record gives no bytes at all, not a partial file.
    EXPECT_TRUE(refused.bytes.empty());
}

TEST(RuleFile, ReaderAcceptsWhatTheLayoutAllowsBeyondWhatTheWriterMakes) {
    // A length of 1: only the zero byte.
    RuleFileRead read = parseRuleFile(patchedRuleFile(2, 5, {0x01, 0x00, 0x00}));
    ASSERT_TRUE(read.status.ok()) << read.status.message;
    EXPECT_EQ(read.record.description, "");

    // A full buffer: 255 characters and the zero byte.
    Bytes text(255, 'd');
    text.push_back(0);
    // Length 256 stored little-endian, 0x00 then 0x01.
    Bytes full = {0x00, 0x01};
    full.insert(full.end(), text.begin(), text.end());
    read = parseRuleFile(patchedRuleFile(2, 5, full));
    ASSERT_TRUE(read.status.ok()) << read.status.message;
    EXPECT_EQ(read.record.description, std::string(255, 'd'));

    // Bytes after the first zero byte belong to no text.
    read = parseRuleFile(patchedRuleFile(2, 5, {0x04, 0x00, 'H', 0x00, 'j', 'k'}));
    ASSERT_TRUE(read.status.ok()) << read.status.message;
    EXPECT_EQ(read.record.description, "H");

    // Any non-zero flag is on; the colours' fourth byte is not part of the colour.
    Bytes b = knownRuleFile;
    // Offset 33 is the flag; offset 20 is colour 0's fourth byte, since colour 0 takes bytes 17 to
    // 20.
    b[33] = 7;
    b[20] = 0x5A;
    read = parseRuleFile(b);
    ASSERT_TRUE(read.status.ok()) << read.status.message;
    EXPECT_TRUE(read.record.drawUpwards);
    EXPECT_EQ(read.record.colours[0], 0x000000u);

    // Zero is the only flag value read as off.
    b[33] = 0;
    EXPECT_FALSE(parseRuleFile(b).record.drawUpwards);
}

TEST(RuleFile, OldCopiesWithPaddingOrANegativeLengthReadAsTheirFields) {
    struct Case {
        std::string name;
        Bytes bytes;
        RuleFileRecord record;
    };
    // A negative length counts as 0, so with the text removed the file reads as knownRecord with
    // no description.
    RuleFileRecord plain = knownRecord();
    plain.description.clear();
    // The width patched from 6 to 5 leaves the sixth cell as trailing bytes, so the record has
    // five cells.
    RuleFileRecord shorter = knownRecord();
    shorter.cells.pop_back();
    Bytes padded = knownRuleFile;
    padded.resize(512, 0);  // copied in whole blocks
    Bytes paddedLarge = knownRuleFile;
    // Padding past kRuleFileMaxBytes is also ignored; its 0xFF bytes would be refused if they were
    // read as cells.
    paddedLarge.resize(kRuleFileMaxBytes + 4096, 0xFF);
    const Case cases[] = {
        {"length -1", patchedRuleFile(2, 5, {0xFF, 0xFF}), plain},
        {"length -32768", patchedRuleFile(2, 5, {0x00, 0x80}), plain},
        {"padded to a block", padded, knownRecord()},
        {"padded past the largest rule file", paddedLarge, knownRecord()},
        {"a byte more than the width", patchedRuleFile(34, 2, {0x05, 0x00}), shorter},
    };
    for (const Case& c : cases) {
        const RuleFileRead read = parseRuleFile(c.bytes);
        ASSERT_TRUE(read.status.ok()) << c.name << ": " << read.status.message;
        EXPECT_EQ(read.record, c.record) << c.name;
    }
}

// A damaged file, the error reading it must give and the exact message.
struct Damage {
    std::string name;
    Bytes bytes;
    RuleFileError error;
    std::string message;
};

std::vector<Damage> damagedFiles() {
    const std::string cut = "the rule file is cut short: it ends in its ";
    const std::string badMagic = "this is not a rule file";
    // Length 0xC8 (200) reaches past the 42-byte file, widths 7 and 32767 ask for more than the
    // six cells present, and offsets 10, 16, 36 and 41 are rule entries 3 and 9 and cells 0 and 5.
    std::vector<Damage> d = {
        {"empty", {}, RuleFileError::NotARuleFile, badMagic},
        {"other magic", patchedRuleFile(0, 2, {'B', 'M'}), RuleFileError::NotARuleFile, badMagic},
        {"lower-case magic", patchedRuleFile(0, 2, {'r', 'u'}), RuleFileError::NotARuleFile, badMagic},
        // Counted as 0, the length leaves the description's bytes to the rule.
        {"length -1 before a description", patchedRuleFile(2, 2, {0xFF, 0xFF}), RuleFileError::RuleValue,
         "rule entry 0 of the rule file is 72; states are 0 to 3"},
        {"length 257", patchedRuleFile(2, 2, {0x01, 0x01}), RuleFileError::DescriptionLength,
         "the rule file's description is 257 bytes long; a description may have at most 256"},
        {"length 32767", patchedRuleFile(2, 2, {0xFF, 0x7F}), RuleFileError::DescriptionLength,
         "the rule file's description is 32767 bytes long; a description may have at most 256"},
        {"length past the end", patchedRuleFile(2, 2, {0xC8, 0x00}), RuleFileError::CutShort, cut + "description"},
        {"no zero byte", patchedRuleFile(2, 5, {0x02, 0x00, 'H', 'i'}), RuleFileError::DescriptionNotEnded,
         "the rule file's description has no zero byte within its 2 bytes"},
        {"256 bytes, no zero byte", [] {
             // Length 256, then 256 text bytes with no zero among them: the buffer is full but
             // never ended.
             Bytes full = {0x00, 0x01};
             full.insert(full.end(), 256, 'd');
             return patchedRuleFile(2, 5, full);
         }(),
         RuleFileError::DescriptionNotEnded, "the rule file's description has no zero byte within its 256 bytes"},
        {"rule byte 4", patchedRuleFile(10, 1, {4}), RuleFileError::RuleValue,
         "rule entry 3 of the rule file is 4; states are 0 to 3"},
        {"rule byte 255", patchedRuleFile(16, 1, {255}), RuleFileError::RuleValue,
         "rule entry 9 of the rule file is 255; states are 0 to 3"},
        {"width 0", patchedRuleFile(34, 2, {0x00, 0x00}), RuleFileError::LineWidth,
         "the rule file's line width is 0; a line needs at least 2 cells"},
        {"width 1", patchedRuleFile(34, 2, {0x01, 0x00}), RuleFileError::LineWidth,
         "the rule file's line width is 1; a line needs at least 2 cells"},
        {"width -1", patchedRuleFile(34, 2, {0xFF, 0xFF}), RuleFileError::LineWidth,
         "the rule file's line width is -1; a line needs at least 2 cells"},
        {"width -32768", patchedRuleFile(34, 2, {0x00, 0x80}), RuleFileError::LineWidth,
         "the rule file's line width is -32768; a line needs at least 2 cells"},
        {"width 7 with 6 cells", patchedRuleFile(34, 2, {0x07, 0x00}), RuleFileError::CutShort,
         "the rule file is cut short: its start line has 6 of its 7 cells"},
        {"width 32767 with 6 cells", patchedRuleFile(34, 2, {0xFF, 0x7F}), RuleFileError::CutShort,
         "the rule file is cut short: its start line has 6 of its 32767 cells"},
        {"cell byte 4", patchedRuleFile(41, 1, {4}), RuleFileError::CellValue,
         "start line cell 5 of the rule file is 4; states are 0 to 3"},
        {"cell byte 128", patchedRuleFile(36, 1, {128}), RuleFileError::CellValue,
         "start line cell 0 of the rule file is 128; states are 0 to 3"},
    };
    // Cut after every byte: which field the end falls in follows the layout.
    for (size_t n = 0; n < knownRuleFile.size(); ++n) {
        // Each cut starts as CutShort, and its message follows from where n falls in the layout.
        Damage c{"cut to " + std::to_string(n) + " bytes",
                 Bytes(knownRuleFile.begin(), knownRuleFile.begin() + static_cast<std::ptrdiff_t>(n)),
                 RuleFileError::CutShort, ""};
        // Under two bytes even the magic is incomplete, which reads as not a rule file rather than
        // as cut short.
        if (n < 2) {
            c.error = RuleFileError::NotARuleFile;
            c.message = badMagic;
        } else if (n < 4) {
            // Bytes 2 and 3 hold the length.
            c.message = cut + "description length";
        } else if (n < 7) {
            // Bytes 4 to 6 hold "Hi" and its zero byte.
            c.message = cut + "description";
        } else if (n < 17) {
            // The ten rule bytes are 7 to 16.
            c.message = cut + "rule";
        } else if (n < 33) {
            // The four colours of four bytes are 17 to 32.
            c.message = cut + "colours";
        } else if (n < 34) {
            c.message = cut + "draw upwards flag";
        } else if (n < 36) {
            c.message = cut + "line width";
        } else {
            // From byte 36 on, n - 36 cells are present: cut to 40 bytes gives 4 of its 6 cells.
            c.message = "the rule file is cut short: its start line has " + std::to_string(n - 36) + " of its 6 cells";
        }
        d.push_back(c);
    }
    return d;
}

TEST(RuleFile, DamagedFilesAreRefusedWithAMessageNamingTheFault) {
    // A refused file must also leave the record equal to a default one.
    for (const Damage& d : damagedFiles()) {
        const RuleFileRead read = parseRuleFile(d.bytes);
        EXPECT_EQ(read.status.error, d.error) << d.name;
        EXPECT_EQ(read.status.message, d.message) << d.name;
        EXPECT_EQ(read.record, RuleFileRecord{}) << d.name << ": nothing of a refused file is handed on";
    }
}

TEST(RuleFile, LinesWiderThanTheBuffersAreCutToThem) {
    // Wider lines are cut to the buffer's width and flagged; lines of equal or smaller width pass
    // unchanged.
    EXPECT_EQ(fitLineWidth(3840, 1024).width, 1024);
    EXPECT_TRUE(fitLineWidth(3840, 1024).cut);
    EXPECT_EQ(fitLineWidth(1024, 1024).width, 1024);
    EXPECT_FALSE(fitLineWidth(1024, 1024).cut);
    EXPECT_EQ(fitLineWidth(640, 1024).width, 640);
    EXPECT_FALSE(fitLineWidth(640, 1024).cut);
    EXPECT_EQ(lineCutMessage(3840, 1024),
              "the rule file's line has 3840 cells, more than the 1024 this screen holds; it is cut to 1024 cells");
}

// lineWidth, not the length of the array behind startLine, decides which cells are taken: five of
// six, so the 9 is left out.
TEST(RuleFile, RecordOfTheAutomatonTakesItsLineWidthOfTheStartLine) {
    AutomatonState state;
    std::vector<int16_t> line = {3, 0, 1, 2, 2, 9};
    state.startLine = line.data();
    state.lineWidth = 5;
    // drawUpwards is a number here; 1 must become true in the record.
    state.drawUpwards = 1;
    state.ruleTable = {3, 3, 3, 3, 3, 0, 0, 0, 0, 1};
    // Only colour 2 is set; the record must take the whole table, the unset entries included.
    state.colourTable[2] = 0x123456;
    const RuleFileRecord r = ruleFileFromAutomaton(state, "desc");
    EXPECT_EQ(r.description, "desc");
    EXPECT_EQ(r.cells, (std::vector<uint8_t>{3, 0, 1, 2, 2}));
    EXPECT_EQ(r.rule, (std::array<uint8_t, 10>{3, 3, 3, 3, 3, 0, 0, 0, 0, 1}));
    EXPECT_EQ(r.colours, state.colourTable);
    EXPECT_TRUE(r.drawUpwards);
}

}  // namespace
