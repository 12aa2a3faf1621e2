// Build tool: turns the toolbar's image text (one character per pixel) into
// a 4-bit device-independent bitmap and writes it as a source file that
// registers it as bitmap resource 999.
//
//   make_strip <images.txt> <output.cpp>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Ten images of 16 by 15 pixels sit side by side, so the strip is 160 pixels wide and 15 high.
constexpr int kImages = 10, kWidth = 16, kHeight = 15;
constexpr int kResourceId = 999;

// Indexes of the standard 16-colour palette.
int paletteIndex(char c) {
    // Any character other than these four gives -1, which readImages reports as an unknown pixel
    // with its line number.
    switch (c) {
    case '#': return 0;   // black
    case '+': return 8;   // dark grey
    case '.': return 7;   // light grey
    case 'o': return 15;  // white
    default: return -1;
    }
}

// Rows are indexed by the values paletteIndex returns, so '+' (8) reads {128, 128, 128} and '.'
// (7) reads {192, 192, 192}.
const uint8_t kPalette[16][3] = {  // red, green, blue
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

struct Failure {
    int line;
    std::string what;
};

// Pixels of the whole strip as palette indexes, top row first.
std::vector<std::vector<int>> readImages(std::istream& in) {
    // Every cell starts at -1; the closing check that all ten images have all 15 rows is what
    // guarantees each one has been overwritten.
    std::vector<std::vector<int>> strip(kHeight, std::vector<int>(kImages * kWidth, -1));
    std::string text;
    // row starts at kHeight so the first "image" line passes the too-few-rows check; image stays
    // -1 until then, marking the header.
    int lineNo = 0, image = -1, row = kHeight;
    while (std::getline(in, text)) {
        ++lineNo;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty()) continue;
        // Only before the first image is a leading '#' a comment; inside an image it is a black
        // pixel.
        if (image < 0 && text[0] == '#') continue;  // the header's comments
        if (text.rfind("image ", 0) == 0) {
            if (row != kHeight) throw Failure{lineNo, "image " + std::to_string(image) + " has too few rows"};
            std::istringstream words(text.substr(6));
            int number = -1;
            words >> number;
            // Images must be numbered 0, 1, 2 and so on in order; an unreadable number stays -1
            // and fails here.
            if (number != image + 1) throw Failure{lineNo, "expected image " + std::to_string(image + 1)};
            image = number;
            row = 0;
            continue;
        }
        if (image < 0 || image >= kImages) throw Failure{lineNo, "pixels outside an image"};
        if (row >= kHeight) throw Failure{lineNo, "image " + std::to_string(image) + " has too many rows"};
        if (static_cast<int>(text.size()) != kWidth) throw Failure{lineNo, "a row must be 16 pixels wide"};
        for (int x = 0; x < kWidth; ++x) {
            int index = paletteIndex(text[static_cast<size_t>(x)]);
            if (index < 0) throw Failure{lineNo, std::string("unknown pixel '") + text[static_cast<size_t>(x)] + "'"};
            strip[static_cast<size_t>(row)][static_cast<size_t>(image * kWidth + x)] = index;
        }
        ++row;
    }
    // Catches a file that ends before image 9 or partway through its rows.
    if (image != kImages - 1 || row != kHeight) throw Failure{lineNo, "expected ten complete images"};
    return strip;
}

// Values are written low byte first, as the bitmap header expects.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Information header, the 16-entry table, then the rows bottom first.
std::vector<uint8_t> packedDib(const std::vector<std::vector<int>>& strip) {
    const int width = kImages * kWidth;
    // Each row is padded to a multiple of four bytes: 160 pixels at 4 bits is 640 bits, and (640 +
    // 31) / 32 * 4 gives 80 bytes.
    const uint32_t stride = (width * 4 + 31) / 32 * 4;
    std::vector<uint8_t> out;
    // Header size 40, then width, height (positive, so rows run bottom first), one plane, 4 bits
    // per pixel, no compression and the pixel size 80 * 15 = 1200; the four zeros are resolutions
    // and colour counts.
    put32(out, 40);
    put32(out, width);
    put32(out, kHeight);
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);
    put32(out, stride * kHeight);
    for (int i = 0; i < 4; ++i) put32(out, 0);
    // Table entries go blue, green, red, then a zero byte.
    for (const auto& c : kPalette) out.insert(out.end(), {c[2], c[1], c[0], 0});
    for (int y = kHeight - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < width; ++x) {
            const int v = strip[static_cast<size_t>(y)][static_cast<size_t>(x)];
            // Two pixels per byte, the even one in the high half: x = 4 with value 8 sets byte 2
            // to 0x80, and x = 5 with value 7 makes it 0x87.
            row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::string sourceFor(const std::vector<uint8_t>& dib) {
    std::ostringstream s;
    s << "// Made from resources/toolbar_strip.txt by resources/tools/make_strip.cpp at build time.\n"
         "#include \"platform/resource.h\"\n\n"
         "void registerToolbarStrip() {\n"
         "    plat::registerBitmap(" << kResourceId << ", {";
    // Starts a new indented line every 16 bytes; every byte is followed by a comma, the last
    // included.
    for (size_t i = 0; i < dib.size(); ++i) s << (i % 16 ? " " : "\n        ") << static_cast<int>(dib[i]) << ",";
    s << "\n    });\n}\n";
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_strip <images.txt> <output.cpp>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::vector<std::vector<int>> strip;
    try {
        strip = readImages(in);
    } catch (const Failure& f) {
        std::cerr << argv[1] << ":" << f.line << ": " << f.what << "\n";
        return 1;
    }
    // Written beside the target and renamed, so a failed run leaves no half file.
    const std::string output = argv[2], temporary = output + ".part";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::trunc);
        out << sourceFor(packedDib(strip));
        // A failed flush marks a write error; the partial file is removed.
        if (!out.flush()) {
            std::cerr << temporary << ": cannot be written\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    // If the rename fails, the temporary is removed and the target is left as it was.
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::cerr << output << ": cannot be written\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
