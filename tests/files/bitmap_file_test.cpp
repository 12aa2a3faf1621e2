/*
 * Checks a writer of 4-bit indexed bitmaps against values worked out by hand. It covers the
 * 70-byte header with its four colour entries, row sizes rounded up to whole 32-bit words, and
 * where each generation's row lies in the file for either drawing direction. It also covers
 * packing two cells per byte, high nibble first. The fast packer is compared with the plain loop
 * at many widths, from both 16-bit and 8-bit cells, with guard bytes after each row to catch
 * writes past it.
 */
#include "files/format/bitmap_file.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Four colours, one for each of the four-byte entries the header stores after its 54 fixed bytes,
// 54 + 4 * 4 = 70.
const ColourTable initialColours = {0x000000, 0xFF0000, 0xFF00FF, 0xFFFFFF};

TEST(BitmapFile, HeaderFor640By480WithTheInitialColours) {
    // 70 + 480 * 320 = 153670 = 0x25846; 640 = 0x280; 480 = 0x1E0; 3000 = 0xBB8.
    const std::array<uint8_t, 70> expected = {
        0x42, 0x4D, 0x46, 0x58, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46, 0x00, 0x00, 0x00,  // file header
        0x28, 0x00, 0x00, 0x00,                                                              // 40
        0x80, 0x02, 0x00, 0x00,                                                              // width
        0xE0, 0x01, 0x00, 0x00,                                                              // height
        0x01, 0x00, 0x04, 0x00,                                                              // planes, bits
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                                      // compression, size
        0xB8, 0x0B, 0x00, 0x00, 0xB8, 0x0B, 0x00, 0x00,                                      // resolution
        0x04, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,                                      // colours
        0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,                                      // black, blue
        0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00,                                      // magenta, white
    };
    EXPECT_EQ(bitmapHeader(640, 480, initialColours), expected);
}

TEST(BitmapFile, ColourEntriesAreBlueGreenRedZero) {
    // Nine cells are odd and not a multiple of eight: 36 bits round up to 64, so each row takes 8
    // bytes.
    const auto h = bitmapHeader(9, 2, {0x0000FF, 0x00FF00, 0x123456, 0xFF00FF});
    // Bytes 54 to 69 are the four colour entries, each ending in a zero byte.
    const std::vector<uint8_t> table(h.begin() + 54, h.end());
    EXPECT_EQ(table, (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0, 0x00, 0xFF, 0x00, 0, 0x12, 0x34, 0x56, 0, 0xFF, 0x00, 0xFF, 0}));
    // 70 + 2 rows of 8 bytes.
    EXPECT_EQ(h[2], 86);
    // Byte 18 is the low byte of the width field, which follows the 14-byte file header and the
    // 4-byte size 40.
    EXPECT_EQ(h[18], 9);
}

TEST(BitmapFile, RowsAreRoundedUpToWholeWords) {
    struct Case {
        int16_t width;
        uint32_t bits, bytes;
    };
    // Bits are the width times 4, rounded up to a multiple of 32: 6 cells give 24 bits, rounded to
    // 32; 800 give exactly 3200; 32767 give 131068, rounded to 131072, which is 16384 bytes.
    for (const Case& c : {Case{6, 32, 4}, Case{8, 32, 4}, Case{9, 64, 8}, Case{640, 2560, 320}, Case{800, 3200, 400},
                          Case{32767, 131072, 16384}}) {
        EXPECT_EQ(bitmapRowBits(c.width), c.bits) << c.width;
        EXPECT_EQ(bitmapRowBytes(c.width), c.bytes) << c.width;
    }
}

TEST(BitmapFile, GenerationZeroIsTheTopRowDownwardsAndTheBottomRowUpwards) {
    // With the last argument 0, generation g goes to file row height-1-g, so generation 0 lands at
    // 70 + 479 * 320 and generation 479 right after the header.
    EXPECT_EQ(bitmapRowOffset(0, 480, 640, 0), 70u + 479u * 320u);
    EXPECT_EQ(bitmapRowOffset(479, 480, 640, 0), 70u);
    // Any nonzero last argument, 1 or -3 alike, puts generation g at file row g.
    EXPECT_EQ(bitmapRowOffset(0, 480, 640, 1), 70u);
    EXPECT_EQ(bitmapRowOffset(1, 480, 640, -3), 70u + 320u);
    // Upwards, the last generation takes the offset that generation 0 has downwards.
    EXPECT_EQ(bitmapRowOffset(479, 480, 640, 1), 70u + 479u * 320u);
    // The largest picture still fits the 32-bit offsets.
    EXPECT_EQ(bitmapRowOffset(0, 32767, 32767, 0), 70u + 32766u * 16384u);
}

TEST(BitmapFile, PairsPackHighNibbleFirstAndPaddingIsZero) {
    const int16_t cells[] = {1, 3, 3, 0};
    std::vector<uint8_t> row(8, 0xAA);
    // Four cells fill two bytes, 1 and 3 then 3 and 0, and the row rounds up to four bytes with
    // zero padding; the 0xAA bytes beyond the row must stay.
    packBitmapRow(cells, 4, row.data());
    EXPECT_EQ(row, (std::vector<uint8_t>{0x13, 0x30, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA}));

    // An odd cell count leaves the last low nibble 0.
    const int16_t nine[] = {3, 3, 3, 3, 3, 3, 3, 3, 2};
    row.assign(12, 0xAA);
    // Nine cells need 36 bits, so the row is 8 bytes: five hold cells (the last with an empty low
    // nibble) and three are padding.
    packBitmapRow(nine, 9, row.data());
    EXPECT_EQ(row, (std::vector<uint8_t>{0x33, 0x33, 0x33, 0x33, 0x20, 0, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA}));
}

TEST(BitmapFile, FastPackingMatchesThePlainLoopForEveryWidthAndWritesOnlyTheRow) {
    std::mt19937 random(5);
    // The extra cells let every width start one cell in, so the packers never read from the start
    // of the vector.
    std::vector<int16_t> cells(3840 + 40);
    for (int16_t& c : cells) c = static_cast<int16_t>(random() % 4);
    std::vector<int> widths;
    for (int w = 2; w <= 80; ++w) widths.push_back(w);
    for (int w : {639, 640, 1023, 1024, 1920, 3839, 3840}) widths.push_back(w);
    // The exports grow their lines one byte a cell.
    const std::vector<uint8_t> narrow(cells.begin(), cells.end());
    for (int w : widths) {
        const size_t bytes = bitmapRowBytes(static_cast<int16_t>(w));
        // The plain buffer starts with a different fill, so a byte that both packers left
        // unwritten would still show up as a mismatch.
        std::vector<uint8_t> fast(bytes + 16, 0xAA), fromBytes(bytes + 16, 0xAA), plain(bytes + 16, 0x55);
        packBitmapRow(cells.data() + 1, static_cast<int16_t>(w), fast.data());
        packBitmapRow(narrow.data() + 1, static_cast<int16_t>(w), fromBytes.data());
        packBitmapRowPlain(cells.data() + 1, static_cast<int16_t>(w), plain.data());
        ASSERT_TRUE(std::equal(fast.begin(), fast.begin() + static_cast<std::ptrdiff_t>(bytes), plain.begin())) << w;
        ASSERT_TRUE(std::equal(fromBytes.begin(), fromBytes.begin() + static_cast<std::ptrdiff_t>(bytes), plain.begin()))
            << w;
        // Only the fast packers' 16 trailing bytes are checked; the plain loop's are not.
        for (size_t i = bytes; i < fast.size(); ++i) ASSERT_EQ(fast[i], 0xAA) << w << " wrote past its row";
        for (size_t i = bytes; i < fromBytes.size(); ++i) ASSERT_EQ(fromBytes[i], 0xAA) << w << " wrote past its row";
        // Each byte j must hold cell 2j in its high nibble and cell 2j+1 in its low nibble,
        // counting from the offset start, with cells past the width read as 0: at width 9, byte 4
        // is 16 * cell 8 + 0.
        for (size_t j = 0; j < bytes; ++j) {
            const size_t c = 2 * j;
            const int hi = c < static_cast<size_t>(w) ? cells[1 + c] : 0;
            const int lo = c + 1 < static_cast<size_t>(w) ? cells[2 + c] : 0;
            ASSERT_EQ(plain[j], 16 * hi + lo) << "width " << w << " byte " << j;
        }
    }
}

}  // namespace
