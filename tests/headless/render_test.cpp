// Pictures checked against the automaton grown here with the plain step,
// bytes laid out by hand, and Qt's own PNG and BMP readers.
#include <QColor>

#include "engine/step_kernel.h"
#include "files/format/rule_file.h"
#include "headless/digit_font.h"
#include "engine/rule_code.h"
#include "headless_fixture.h"
#include "tests/support/reference_random.h"

namespace {

using namespace headlesstest;

// Drives the headless renderer through the fixture's render() and judges the files it writes
// against data the test builds itself. One test rebuilds the expected 4-bit bitmap byte by byte
// with put16 and put32. Others decode PNG and BMP output with Qt and use expectPixels to compare
// each pixel with generations regrown by grow through stepLineReference. The rest check that a
// rule file and the equivalent options give the same bytes, that a --codes run writes one file per
// code named from a pattern, and the layout and labels of a contact sheet.
class Render : public HeadlessTest {};

// Generations 0 .. height-1 from `line`, by the plain step.
std::vector<std::vector<int16_t>> grow(const RuleTable& rule, std::vector<int16_t> line, int height) {
    std::vector<std::vector<int16_t>> rows;
    // The step writes into next, then the swap makes it the current line, so both buffers keep the
    // line's width throughout.
    std::vector<int16_t> next(line.size());
    for (int g = 0; g < height; ++g) {
        // Each row is stored before stepping, so rows[0] is the given line, there are exactly
        // height rows, and the result of the last step is never kept.
        rows.push_back(line);
        stepLineReference(line.data(), next.data(), static_cast<int>(line.size()), rule.data());
        line.swap(next);
    }
    return rows;
}

// Writes the low bytes of v least significant first, the byte order of BMP header fields; put16
// keeps only the low 16 bits.
void put16(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 2; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// The window's export of its first page on a 1024 x 768 screen: the
// start-up line (seed 1), the initial rule and colours, drawn downwards.
std::vector<uint8_t> firstPageExport() {
    // At four bits a cell, each byte holds two cells: 1024 cells fill 512 bytes, already a
    // multiple of 4, so the rows need no padding.
    const int width = 1024, height = 768, rowBytes = 512;
    std::vector<uint8_t> b = {'B', 'M'};
    // File header: total size 70 + 768 x 512 = 393286, a zero reserved word, then the pixel offset
    // 70, which is the 14-byte file header, the 40-byte info header and 16 palette bytes.
    put32(b, 70 + height * rowBytes);
    put32(b, 0);
    put32(b, 70);
    // Info header: its own size, the width, a positive height so rows run bottom to top, one plane
    // and 4 bits a pixel.
    put32(b, 40);
    put32(b, width);
    put32(b, height);
    put16(b, 1);
    put16(b, 4);
    // No compression, image size left 0, 3000 pixels a metre both ways, and four colours used and
    // four important.
    for (uint32_t v : {0u, 0u, 3000u, 3000u, 4u, 4u}) put32(b, v);
    // Four palette entries of four bytes each, stored as blue, green, red and a zero byte.
    for (uint8_t v : {0, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0}) b.push_back(v);
    // Zero-fills the whole pixel area first, so rows can be stored by index in any order.
    b.resize(70 + height * rowBytes);
    // The same table the test passes as --rule 0231123003, with digit s as entry s.
    const RuleTable rule{0, 2, 3, 1, 1, 2, 3, 0, 0, 3};
    const auto rows = grow(rule, testsupport::referenceStates(0, width), height);
    // Generation g goes to file row height-1-g, because a positive height stores the bottom row
    // first, so generation 0 becomes the last row, the top of the picture. Each byte holds cells
    // 2j and 2j+1, the first in the high nibble: states 2 and 3 give 16 x 2 + 3 = 35.
    for (int g = 0; g < height; ++g)
        for (int j = 0; j < rowBytes; ++j)
            b[70 + (height - 1 - g) * rowBytes + j] = uint8_t(16 * rows[g][2 * j] + rows[g][2 * j + 1]);
    return b;
}

TEST_F(Render, TheInitialRuleIsTheWindowsFirstPageExportByteForByte) {
    const std::vector<uint8_t> expected = firstPageExport();
    // Gives the rule in digit form and the size explicitly; the second render below leaves all of
    // these to the defaults.
    const Outcome o = render({"--rule", "0231123003", "--width", "1024", "--height", "768", "-o", path("a.bmp")});
    ASSERT_EQ(o.status, 0) << o.err;
    // A successful render writes nothing to standard error.
    EXPECT_TRUE(o.err.empty());
    EXPECT_TRUE(fileBytes(dir / "a.bmp") == expected);
    // The defaults are the same picture: the initial rule, seed 1, 1024 x 768.
    ASSERT_EQ(render({"-o", path("b.BMP")}).status, 0);
    // An upper-case extension still yields the identical bitmap.
    EXPECT_TRUE(fileBytes(dir / "b.BMP") == expected);
    // Only the finished files are left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
}

// Every pixel of the image is the colour of its cell: cell x / scale of
// generation y / scale, counted from the bottom when drawn upwards.
void expectPixels(const QImage& image, const std::vector<std::vector<int16_t>>& rows, int scale, bool upwards,
                  const std::array<QRgb, 4>& colours) {
    // rows must hold at least one generation; the expected picture size is the cell count times
    // scale in each direction.
    const int height = static_cast<int>(rows.size()), width = static_cast<int>(rows[0].size());
    ASSERT_EQ(image.width(), width * scale);
    ASSERT_EQ(image.height(), height * scale);
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Each scale x scale block of pixels is one cell. Drawn upwards, the bottom pixel row is
        // generation 0: with 23 generations at scale 3, y = 0 reads generation 22 and y = 68 reads
        // generation 0.
        const int g = upwards ? height - 1 - y / scale : y / scale;
        for (int x = 0; x < image.width(); ++x)
            wrong += (image.pixel(x, y) & 0xFFFFFF) != (colours[rows[g][x / scale]] & 0xFFFFFF);
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Render, PngAndBmpDecodeToTheCellsAtEveryScaleAndOrientation) {
    // Palette 4 is red, 2 green; the others are given in hex.
    const std::array<QRgb, 4> colours = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 128, 0), qRgb(0x12, 0x34, 0x56)};
    struct Case {
        int width, height, scale;
        bool upwards;
        std::string start, file;
    };
    // Together the cases cover both formats, scales 1 to 3, both directions and every start form
    // the test rebuilds below.
    for (const Case& c : {Case{37, 23, 1, false, "random", "a.png"}, Case{37, 23, 3, true, "0112:repeat", "b.png"},
                          Case{5, 4, 2, true, "single", "c.png"}, Case{9, 5, 2, true, "2301:centre", "d.bmp"},
                          Case{33, 7, 3, false, "random", "e.bmp"},
                          // Rows of 2000 bytes, written in blocks of 131: one
                          // boundary falls between a generation's two rows.
                          Case{2000, 100, 2, false, "random", "f.bmp"}}) {
        SCOPED_TRACE(c.file);
        // Code 245028 is the rule whose digits are 0120133230. The colour list mixes palette
        // numbers with hex, with and without a leading #.
        std::vector<std::string> args = {"--code", "245028", "--colours", "4,2,FF8000,#123456", "--width",
                                         std::to_string(c.width), "--height", std::to_string(c.height), "--scale",
                                         std::to_string(c.scale), "--start", c.start, "-o", path(c.file)};
        if (c.upwards) args.push_back("--upwards");
        const Outcome o = render(args);
        ASSERT_EQ(o.status, 0) << o.err;
        // The expected start line is built here, independently of the renderer; a spec not matched
        // below leaves it all zero.
        std::vector<int16_t> line(static_cast<size_t>(c.width), 0);
        if (c.start == "random") line = testsupport::referenceStates(0, c.width);
        // One cell of state 1 at width / 2, for example cell 2 of 5.
        if (c.start == "single") line[c.width / 2] = 1;
        if (c.start == "0112:repeat")
            for (int i = 0; i < c.width; ++i) line[i] = int16_t("0112"[i % 4] - '0');
        if (c.start == "2301:centre")  // (9 - 4) / 2 = 2
            for (int i = 0; i < 4; ++i) line[2 + i] = int16_t("2301"[i] - '0');
        const QImage image = loadImage(dir / c.file);
        ASSERT_FALSE(image.isNull());
        // Both the PNG and the BMP output must decode as indexed images with exactly four colours.
        EXPECT_EQ(image.colorCount(), 4);
        expectPixels(image, grow(ruleFromCode(245028), line, c.height), c.scale, c.upwards, colours);
    }
    // The bitmap's rows are padded to whole words with zero nibbles: 18
    // pixels take 9 bytes, then 3 of padding.
    const std::vector<uint8_t> bmp = fileBytes(dir / "d.bmp");
    // d.bmp is 9 cells at scale 2, so 18 pixels wide, and 5 generations at scale 2, so 10 rows;
    // each row is 9 bytes rounded up to 12.
    ASSERT_EQ(bmp.size(), 70u + 10u * 12u);
    // Bytes 9 to 11 of each row are the padding and must all be zero.
    for (int row = 0; row < 10; ++row)
        for (int j = 9; j < 12; ++j) EXPECT_EQ(bmp[70 + row * 12 + j], 0) << row;
}

TEST_F(Render, ARuleFileGivesRuleColoursLineAndOrientationAndOptionsOverrideIt) {
    RuleFileRecord record;
    // Entries 0120133230, the same digits the second render passes as --rule.
    record.rule = {0, 1, 2, 0, 1, 3, 3, 2, 3, 0};
    // The test expects these to produce the same file as palette numbers 2,4,7,15 in the options
    // run.
    record.colours = {0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080};
    record.drawUpwards = true;
    // 64 cells repeating 0113, which matches --start 0113:repeat with --width 64.
    for (int i = 0; i < 64; ++i) record.cells.push_back(uint8_t("0113"[i % 4] - '0'));
    const RuleFileBytes file = serialiseRuleFile(record);
    ASSERT_TRUE(file.status.ok());
    writeFile(dir / "piece.rul", std::string(file.bytes.begin(), file.bytes.end()));

    // Only the height comes from options; the rule, colours, width, start line and upward drawing
    // come from the file.
    ASSERT_EQ(render({"--file", path("piece.rul"), "--height", "50", "-o", path("file.bmp")}).status, 0);
    ASSERT_EQ(render({"--rule", "0120133230", "--colours", "2,4,7,15", "--upwards", "--start", "0113:repeat",
                      "--width", "64", "--height", "50", "-o", path("options.bmp")})
                  .status,
              0);
    EXPECT_TRUE(fileBytes(dir / "file.bmp") == fileBytes(dir / "options.bmp"));

    // Every setting the file carries is overridden: --downwards beats its upward flag, --code
    // beats its rule, and --width 80 with --start single replace its 64 cells.
    ASSERT_EQ(render({"--file", path("piece.rul"), "--height", "50", "--downwards", "--code", "801144", "--colours",
                      "0,1,5,7", "--start", "single", "--width", "80", "-o", path("over.bmp")})
                  .status,
              0);
    ASSERT_EQ(render({"--code", "801144", "--start", "single", "--width", "80", "--height", "50", "-o",
                      path("plain.bmp")})
                  .status,
              0);
    // The plain run names no colours, so this equality also needs 0,1,5,7 to match the default
    // colours.
    EXPECT_TRUE(fileBytes(dir / "over.bmp") == fileBytes(dir / "plain.bmp"));
}

TEST_F(Render, ManyRulesMakeOneFileEachNamedByThePattern) {
    // A blank line, a # comment and surrounding spaces are skipped. The digits 0120133230 are code
    // 245028, which is why the loop expects a file named with 245028.
    writeFile(dir / "codes.txt", "801144\n\n# Big triangle\n  0120133230  \n0\n");
    const Outcome o = render({"--codes", path("codes.txt"), "--width", "48", "--height", "20", "--threads", "2", "-o",
                              path("r-{code}-{rule}.bmp")});
    ASSERT_EQ(o.status, 0) << o.err;
    for (const char* code : {"801144", "245028", "0"}) {
        const std::string name = std::string("r-") + code + "-" + digitsFromRule(ruleFromCode(std::stoul(code))) + ".bmp";
        // one.bmp is rendered again for each code, overwriting the previous one.
        ASSERT_EQ(render({"--code", code, "--width", "48", "--height", "20", "-o", path("one.bmp")}).status, 0);
        EXPECT_TRUE(fileBytes(dir / name) == fileBytes(dir / "one.bmp")) << name;
    }
}

TEST_F(Render, AContactSheetOfAHundredRulesShowsEachThumbnailWithItsCode) {
    std::string list = "# a hundred rules\n";
    std::vector<uint32_t> codes;
    for (uint32_t i = 0; i < 100; ++i) {
        // Codes spread across the range, plus i % 4. The largest, at i = 99, is 99 x 10485 + 3 =
        // 1038018.
        codes.push_back(i * 10485 + i % 4);
        // Every seventh line gives the rule as ten digits rather than a code, so both forms are
        // read from the list.
        list += i % 7 == 0 ? digitsFromRule(ruleFromCode(codes.back())) : std::to_string(codes.back());
        list += "\n";
    }
    writeFile(dir / "codes.txt", list);
    const Outcome o = render({"--codes", path("codes.txt"), "--sheet", "10", "--width", "40", "--height", "30",
                              "--start", "single", "-o", path("sheet.png")});
    ASSERT_EQ(o.status, 0) << o.err;
    const QImage sheet = loadImage(dir / "sheet.png");
    ASSERT_FALSE(sheet.isNull());
    // Columns as wide as the widest code, 1038018 (7 x 6 - 1 = 41 pixels):
    // 4 + 10 x (41 + 4) wide; 4 + 10 x (30 + 11 + 4) high.
    ASSERT_EQ(sheet.width(), 454);
    ASSERT_EQ(sheet.height(), 454);
    const std::array<QRgb, 4> colours = {qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(255, 255, 255)};
    const QRgb background = qRgb(0xD0, 0xD0, 0xD0), ink = qRgb(0, 0, 0);
    std::vector<int16_t> single(40, 0);
    single[20] = 1;
    for (size_t i : {size_t{0}, size_t{37}, size_t{99}}) {
        SCOPED_TRACE(i);
        // After the 4-pixel margin each cell is 45 pixels a side, 41 + 4 across and 30 + 11 + 4
        // down, so thumbnail 37 sits in column 7 of row 3.
        const int left = 4 + int(i % 10) * 45, top = 4 + int(i / 10) * 45;
        // The thumbnail sits at the cell's top left at scale 1, drawn downwards from the
        // single-cell line in the sheet's four colours.
        expectPixels(sheet.copy(left, top, 40, 30), grow(ruleFromCode(codes[i]), single, 30), 1, false, colours);
        // The label: the code's glyphs in ink, centred under the thumbnail.
        const std::string label = std::to_string(codes[i]);
        const int labelLeft = left + (41 - digitTextWidth(label)) / 2;
        int inkWanted = 0, inkFound = 0, strays = 0;
        for (char d : label)
            for (int y = 0; y < kDigitHeight; ++y)
                for (int x = 0; x < kDigitWidth; ++x) inkWanted += (digitRow(d - '0', y) >> x) & 1;
        // Scans the band under the thumbnail down to the next cell, 15 rows, widened by the
        // 4-pixel gutters on both sides.
        for (int y = top + 30; y < top + 45; ++y)
            for (int x = left - 4; x < left + 45; ++x) {
                const QRgb p = sheet.pixel(x, y) & 0xFFFFFF;
                // The label box starts 2 rows below the thumbnail and is exactly as wide as the
                // text.
                const bool inLabel = x >= labelLeft && x < labelLeft + digitTextWidth(label) && y >= top + 32 &&
                                     y < top + 32 + kDigitHeight;
                // Ink outside the box, or any colour other than ink and background, counts as a
                // stray; background inside the box is allowed.
                if (p == (ink & 0xFFFFFF) && inLabel) ++inkFound;
                else if (p != (background & 0xFFFFFF)) ++strays;
            }
        EXPECT_EQ(inkFound, inkWanted);
        EXPECT_EQ(strays, 0);
    }
}

}  // namespace
