// The PNG encoder checked with an independent decoder: zlib's inflate reads
// the joined bands, and the PNG's chunks are taken apart by hand.
#include "files/format/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "files/format/deflate_band.h"

namespace {

// The whole zlib stream through zlib's inflate, which also checks the
// Adler-32; empty when it is not one whole, valid stream.
std::vector<uint8_t> inflateAll(const std::vector<uint8_t>& stream, size_t expectedSize) {
    // One byte more than expected, so a stream that holds too much either fails to end or ends one
    // byte long and fails the caller's size check, instead of matching by being cut short.
    std::vector<uint8_t> out(expectedSize + 1);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // A single call with Z_FINISH gets all the input and all the output room at once, so a stream
    // needing more than expectedSize + 1 bytes of output never reaches Z_STREAM_END.
    const int status = inflate(&z, Z_FINISH);
    // Input left over after the stream's end also makes the result empty, so bytes appended after
    // the Adler-32 trailer are caught.
    const bool whole = status == Z_STREAM_END && z.avail_in == 0;
    // Trims the buffer to what inflate wrote; it is handed back only when the stream was whole.
    out.resize(z.total_out);
    inflateEnd(&z);
    return whole ? out : std::vector<uint8_t>{};
}

// Inputs of the kinds a picture has: long runs, rows that repeat the row
// above (whole or shifted), noise that only storing keeps small, and mixes;
// literals, runs and row repeats of every length in turn ("stretches"); and
// bytes so unevenly frequent that some get the longest codes, in fours.
std::vector<uint8_t> sample(const std::string& kind, size_t size, size_t row) {
    // Seeded from size and row, so each kind, size and row gives the same bytes on every run and a
    // failing case reproduces.
    std::mt19937 random(static_cast<unsigned>(size * 31 + row));
    std::vector<uint8_t> b(size);
    if (kind == "stretches") {
        for (size_t i = 0; i < size;) {
            // Each stretch is up to 59 fresh bytes, then up to 299 copies of one byte, then up to
            // 299 bytes copied from one row back; any of the three may be empty.
            const size_t literals = random() % 60, run = random() % 300, repeat = random() % 300;
            for (size_t k = 0; k < literals && i < size; ++k, ++i) b[i] = static_cast<uint8_t>(random());
            const uint8_t value = static_cast<uint8_t>(random());
            for (size_t k = 0; k < run && i < size; ++k, ++i) b[i] = value;
            // Before a whole row has been written there is nothing above to copy, so those bytes
            // are 0.
            for (size_t k = 0; k < repeat && i < size; ++k, ++i) b[i] = i >= row ? b[i - row] : 0;
        }
        return b;
    }
    // Every kind but stretches takes one draw per byte, whether it uses the draw or not.
    for (size_t i = 0; i < size; ++i) {
        const uint32_t draw = random();
        const uint8_t noise = static_cast<uint8_t>(draw);
        if (kind == "zeros") b[i] = 0;
        else if (kind == "noise") b[i] = noise;
        else if (kind == "rows") b[i] = i < row ? noise : b[i - row];
        else if (kind == "shifted rows") b[i] = i < row + 1 ? noise : b[i - row - 1];
        else if (kind == "skewed") b[i] = i % 512 < 4 ? static_cast<uint8_t>(100 + draw % 150) : static_cast<uint8_t>(__builtin_ctz(draw | 1u << 24));
        // No byte repeats the one before or above: literals alone, a few
        // frequent, the rest rare, some so rare they get the longest codes.
        else if (kind == "sparse noise") b[i] = static_cast<uint8_t>(i % 1009 < 4 ? 3 + draw % 100 : i % 7 == 0 ? 128 | draw : i % 3);
        else if (kind == "few states") b[i] = static_cast<uint8_t>(noise % 4 == 0 ? 0x55 * (noise % 3) : noise & 0x0F);
        else /* mixed */ b[i] = (i / 97) % 3 == 0 ? noise : (i / 97) % 3 == 1 ? static_cast<uint8_t>(i / 97) : i >= row ? b[i - row] : 7;
    }
    return b;
}

// Each coder kernel the CPU runs; the bytes must not depend on which.
class DeflateBands : public ::testing::TestWithParam<DeflateKernel> {
protected:
    // The kernel in use before the case is kept so TearDown can restore it, since bandBytes
    // switches kernels and leaves the last one set.
    void SetUp() override {
        saved_ = activeDeflateKernel();
        // A kernel the CPU cannot run skips the case rather than failing it, so the AVX2 and
        // AVX512 instances report as skipped on CPUs without them.
        if (!setDeflateKernel(GetParam())) GTEST_SKIP() << "this CPU cannot run the kernel";
    }
    void TearDown() override { setDeflateKernel(saved_); }

private:
    DeflateKernel saved_ = DeflateKernel::Portable;
};

// One band of `input` coded by the given kernel.
std::vector<uint8_t> bandBytes(DeflateKernel kernel, const std::vector<uint8_t>& input, size_t row) {
    // An empty result stands for a kernel that could not be set.
    if (!setDeflateKernel(kernel)) return {};
    DeflatedBand band;
    // The whole input as one band at offset 0, marked last, so the call is the same for every
    // kernel and the bytes can be compared directly.
    deflateBand(input.data(), input.size(), 0, row, true, band);
    return {band.bytes().begin(), band.bytes().end()};
}

// Cuts each sample into bands at the listed starts, codes them in order into one reused
// DeflatedBand and builds a zlib stream by hand from the header bytes, each band's bytes and the
// Adler-32 joined from each band's own checksum. zlib's inflate must give back the input exactly,
// and the size must stay within the bound that storing allows.
TEST_P(DeflateBands, BandsJoinedInOrderInflateToTheInputWhereverTheyAreCut) {
    struct Case {
        std::string kind;
        size_t size, row;
        std::vector<size_t> cuts;  // where bands begin, after the first
    };
    // The cases reach empty and one-byte input, cuts one and two bytes in, cuts beside 65535,
    // 65536 and 131072, rows of 2 bytes, of exactly 32768 and beyond, and last bands of one and of
    // ten bytes.
    const Case cases[] = {
        {"zeros", 0, 0, {}},
        {"zeros", 1, 0, {}},
        {"noise", 1, 5, {}},
        {"zeros", 100000, 961, {}},
        {"zeros", 100000, 961, {1, 2, 259, 50000}},
        {"noise", 200000, 961, {65535, 65536, 131071}},
        {"rows", 300000, 961, {961, 1000, 150000, 299999}},
        {"rows", 80000, 2, {3, 40000}},
        {"rows", 100000, 32768, {32768, 70000}},
        {"rows", 100000, 32769, {40000}},  // rows beyond the window: no row matches
        {"rows", 100000, 40000, {50000}},
        {"shifted rows", 100000, 500, {33, 77777}},
        {"few states", 150000, 1921, {1921, 3842, 100000}},
        {"sparse noise", 200000, 961, {100, 131072}},
        {"mixed", 250000, 961, {17, 961, 130000, 249990}},
        {"stretches", 400000, 961, {64, 131072, 131137, 262144}},
        {"stretches", 100000, 3, {50000}},
        {"stretches", 100000, 32769, {}},  // runs only
        {"skewed", 600000, 961, {}},
        {"skewed", 600000, 961, {131072, 300001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + ", " + std::to_string(c.size) + " bytes, rows of " + std::to_string(c.row));
        const std::vector<uint8_t> input = sample(c.kind, c.size, c.row);
        // Band starts always begin at 0; the cuts are listed ascending, so each band's length to -
        // from is never negative.
        std::vector<size_t> starts = {0};
        starts.insert(starts.end(), c.cuts.begin(), c.cuts.end());
        // The stream opens with the two bytes of kZlibHeader, since inflate needs a zlib header
        // before the deflate data.
        std::vector<uint8_t> stream(kZlibHeader, kZlibHeader + 2);
        // 1 is the Adler-32 of no bytes, the value that adlerJoin folds each band's checksum into.
        uint32_t adler = 1;
        DeflatedBand band;  // one for all, as a thread keeps it
        for (size_t b = 0; b < starts.size(); ++b) {
            const size_t from = starts[b], to = b + 1 < starts.size() ? starts[b + 1] : c.size;
            // from tells the coder where the band sits in the whole input; only the last band is
            // marked final.
            deflateBand(input.data() + from, to - from, from, c.row, b + 1 == starts.size(), band);
            // Each band's own checksum must equal zlib's adler32 over just that band, started from
            // 1.
            EXPECT_EQ(band.adler, adler32(1, input.data() + from, static_cast<uInt>(to - from)));
            // Combines the checksum of input[0, from) with this band's over to - from bytes, so
            // after the last band it covers the whole input.
            adler = adlerJoin(adler, band.adler, to - from);
            stream.insert(stream.end(), band.bytes().begin(), band.bytes().end());
        }
        // The trailer is the joined Adler-32 with its most significant byte first: k = 3 shifts by
        // 24.
        for (int k = 3; k >= 0; --k) stream.push_back(static_cast<uint8_t>(adler >> (8 * k)));
        const std::vector<uint8_t> decoded = inflateAll(stream, c.size);
        ASSERT_EQ(decoded.size(), c.size);
        EXPECT_TRUE(decoded == input);
        // Storing is the worst case; repeats shrink to a small part.
        EXPECT_LE(stream.size(), c.size + 5 * (c.size / 65535 + 1) * starts.size() + 6);
        // Only zeros, and rows whose repeat distance lies within the window, must shrink: for rows
        // of 961 in 300000 bytes the limit is 300000 / 20 + 961 + 64 = 16025 bytes, leaving room
        // for the first row as literals.
        if (c.kind == "zeros" || (c.kind == "rows" && c.row <= kDeflateWindow)) {
            EXPECT_LT(stream.size(), c.size / 20 + c.row + 64);
        }
    }
}

// Codes six kinds of 300000 bytes with the portable kernel and with the case's kernel; the bytes
// must be identical, not merely decode alike.
TEST_P(DeflateBands, EveryKernelWritesTheSameBytes) {
    for (const char* kind : {"stretches", "mixed", "skewed", "rows", "noise", "sparse noise"}) {
        SCOPED_TRACE(kind);
        const std::vector<uint8_t> input = sample(kind, 300000, 961);
        const std::vector<uint8_t> portable = bandBytes(DeflateKernel::Portable, input, 961);
        // Portable must always be settable, so an empty result here is a failure and not a skip.
        ASSERT_FALSE(portable.empty());
        EXPECT_TRUE(bandBytes(GetParam(), input, 961) == portable);
    }
}

// One instance per kernel; the lambda gives each a readable suffix, so the test names end in
// Portable, AVX2 or AVX512.
INSTANTIATE_TEST_SUITE_P(Kernels, DeflateBands,
                         ::testing::Values(DeflateKernel::Portable, DeflateKernel::AVX2, DeflateKernel::AVX512),
                         [](const auto& info) {
                             return info.param == DeflateKernel::AVX512 ? "AVX512"
                                    : info.param == DeflateKernel::AVX2 ? "AVX2"
                                                                         : "Portable";
                         });

// One PNG chunk as chunks() finds it: its four-character type and its data, without the length and
// CRC.
struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// Reads four bytes as a big-endian number, the byte order of PNG chunk lengths, CRCs and IHDR
// fields.
uint32_t big32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// The chunks after the signature, each one's CRC checked; empty on any fault.
std::vector<Chunk> chunks(const std::vector<uint8_t>& png) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<Chunk> out;
    // Anything shorter than the eight-byte signature, or with other first bytes, is not a PNG.
    if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) return {};
    for (size_t at = 8; at < png.size();) {
        // Every chunk needs at least 12 bytes: four of length, four of type and four of CRC.
        if (png.size() - at < 12) return {};
        const uint32_t length = big32(&png[at]);
        // Compared against what is left rather than as a sum, so a huge length cannot wrap around;
        // at + 12 is already known to fit.
        if (png.size() - at - 12 < length) return {};
        // The CRC covers the type and the data, length + 4 bytes from at + 4, and is stored right
        // after the data.
        const uLong crc = crc32(0, &png[at + 4], length + 4);
        if (crc != big32(&png[at + 8 + length])) return {};
        out.push_back({std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8)),
                       std::vector<uint8_t>(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                            png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length))});
        at += 12 + length;
    }
    return out;
}

// A sink with a fixed budget: a write larger than what is left fails without using any of it,
// while a smaller later write may still fit.
class FailingSink : public ByteSink {
public:
    explicit FailingSink(size_t room) : room_(room) {}
    bool write(const void*, size_t size) override {
        if (size > room_) return false;
        room_ -= size;
        return true;
    }

private:
    size_t room_;
};

// Encodes each picture with 1, 2 and 5 threads and requires the same bytes each time. It then
// takes that PNG apart into IHDR, PLTE, IDATs and IEND, inflates the joined IDAT data and compares
// each row, after its filter byte, with the pixels given.
TEST(PngWriter, RowsComeBackFromTheChunksAndTheThreadsDoNotChangeAByte) {
    struct Case {
        uint32_t width, height;
        int depth;
        std::string kind;
    };
    const Case cases[] = {
        {1, 1, 1, "noise"},          {3, 2, 2, "noise"},        {3840, 600, 2, "mixed"},
        {1000, 700, 4, "rows"},      {700, 900, 8, "few states"}, {300000, 3, 2, "rows"},  // a row longer than the window
        {5, 40000, 2, "zeros"},      {4097, 300, 2, "noise"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", depth " + std::to_string(c.depth));
        const size_t rowBytes = PngWriter::rowBytes(c.width, c.depth);
        // The row length is the sample's repeat distance, so the rows kind repeats whole picture
        // rows.
        const std::vector<uint8_t> pixels = sample(c.kind, rowBytes * c.height, rowBytes);
        // The palette has exactly 2^depth entries, for example 4 at depth 2; the colour itself
        // plays no part in the checks.
        const std::vector<uint32_t> palette(size_t{1} << c.depth, 0x123456);
        std::vector<uint8_t> first;
        // One thread runs first, so first is set before the other counts are compared against it.
        for (int threads : {1, 2, 5}) {
            MemorySink out;
            PngWriter png(out, c.width, c.height, c.depth, palette, {threads});
            for (uint32_t y = 0; y < c.height; ++y) ASSERT_TRUE(png.row(&pixels[y * rowBytes]));
            ASSERT_TRUE(png.finish());
            if (threads == 1) first = out.bytes;
            else EXPECT_TRUE(out.bytes == first) << threads << " threads";
        }
        const std::vector<Chunk> parts = chunks(first);
        // IHDR, PLTE, at least one IDAT and IEND make four.
        ASSERT_GE(parts.size(), 4u);
        EXPECT_EQ(parts.front().type, "IHDR");
        // Width sits at bytes 0 to 3 of IHDR, height at 4 to 7 and bit depth at 8.
        EXPECT_EQ(big32(&parts.front().data[0]), c.width);
        EXPECT_EQ(big32(&parts.front().data[4]), c.height);
        EXPECT_EQ(parts.front().data[8], c.depth);
        EXPECT_EQ(parts[1].type, "PLTE");
        EXPECT_EQ(parts.back().type, "IEND");
        std::vector<uint8_t> stream;
        // Every chunk from the third to the one before last must be IDAT; their data form one zlib
        // stream only when joined.
        for (size_t k = 2; k + 1 < parts.size(); ++k) {
            ASSERT_EQ(parts[k].type, "IDAT");
            stream.insert(stream.end(), parts[k].data.begin(), parts[k].data.end());
        }
        // Each row inflates to one filter byte and then its rowBytes pixel bytes, so 3 rows of r
        // bytes give 3 * (r + 1) bytes.
        const std::vector<uint8_t> decoded = inflateAll(stream, (rowBytes + 1) * c.height);
        ASSERT_EQ(decoded.size(), (rowBytes + 1) * c.height);
        for (uint32_t y = 0; y < c.height; ++y) {
            ASSERT_EQ(decoded[y * (rowBytes + 1)], 0) << "row " << y << ": filter none";
            ASSERT_TRUE(std::equal(pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                                   pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes),
                                   decoded.begin() + static_cast<std::ptrdiff_t>(y * (rowBytes + 1) + 1)))
                << "row " << y;
        }
    }
}

TEST(PngWriter, MissingOrExtraRowsAndFailedWritesAreFailures) {
    const uint32_t palette[4] = {0, 1, 2, 3};
    const std::vector<uint8_t> row(PngWriter::rowBytes(2000, 2), 0x1B);
    for (int threads : {1, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        MemorySink out;
        // One row short of the 300 declared: every row is accepted, and only finish reports the
        // missing one.
        PngWriter short_(out, 2000, 300, 2, palette, {threads});
        for (int y = 0; y < 299; ++y) ASSERT_TRUE(short_.row(row.data()));
        EXPECT_FALSE(short_.finish());

        PngWriter extra(out, 2000, 2, 2, palette, {threads});
        EXPECT_TRUE(extra.row(row.data()));
        EXPECT_TRUE(extra.row(row.data()));
        // A third row for a two-row picture is refused at once, and finish still fails afterwards.
        EXPECT_FALSE(extra.row(row.data()));
        EXPECT_FALSE(extra.finish());

        // The sink refuses a write in the middle of the picture data.
        const std::vector<uint8_t> noise = sample("noise", row.size() * 3000, row.size());
        // The picture is coded noise, so its data outgrow the sink's 200000 bytes before the last
        // row.
        FailingSink full(200000);
        PngWriter failing(full, 2000, 3000, 2, palette, {threads});
        bool ok = true;
        // Rows stop at the first refusal.
        for (size_t y = 0; y < 3000 && ok; ++y) ok = failing.row(&noise[y * row.size()]);
        // ok && finish() is false when a row failed or when finish fails, so the failure may show
        // at either point.
        EXPECT_FALSE(ok && failing.finish());

        // Sizes and palettes the format does not have.
        EXPECT_FALSE(PngWriter(out, 0, 5, 2, palette).row(row.data()));
        EXPECT_FALSE(PngWriter(out, 5, 5, 3, palette).row(row.data()));
        EXPECT_FALSE(PngWriter(out, 5, 5, 1, palette).row(row.data()));  // four colours, one bit
    }
}

}  // namespace
