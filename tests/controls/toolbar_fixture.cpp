/*
 * Builds the toolbar test fixture: it packs letter-drawn images into 4-bit bitmap resources,
 * registers the toolbar class and a host class, and opens a host window per test. The host's
 * window procedure reaches the running fixture through the static `current` pointer, which SetUp
 * sets before creating the host and TearDown clears. Tests call makeToolbar after SetUp, drive it
 * with mouse input given in toolbar coordinates, and then read back the host's recorded messages
 * or the toolbar's pixels.
 */
#include "toolbar_fixture.h"

#include "app/winmain.h"

namespace toolbar_test {

COLORREF letterColour(char c) {
    switch (c) {
    case '#': return kBlack;
    case '+': return kDarkGrey;
    case '.': return kLightGrey;
    case 'o': return kWhite;
    case 'b': return RGB(0, 0, 255);
    case 'm': return RGB(255, 0, 255);
    case 'r': return RGB(255, 0, 0);
    case 'n': return RGB(0, 0, 128);
    default: ADD_FAILURE() << "no colour for '" << c << "'"; return kBlack;
    }
}

namespace {

// Maps a letter to its slot in kPalette, for example 'o' to 15, which is white. Unknown letters
// fall back to 0, which is black, without failing the test as letterColour does.
int paletteIndex(char c) {
    switch (c) {
    case '#': return 0;
    case 'n': return 4;
    case '.': return 7;
    case '+': return 8;
    case 'r': return 9;
    case 'b': return 12;
    case 'm': return 13;
    case 'o': return 15;
    default: return 0;
    }
}

const COLORREF kPalette[16] = {
    RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128), RGB(128, 0, 128),
    RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0),  RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255),   RGB(255, 255, 255)};

// Writes `v` low byte first. For example, v = 40 with 4 bytes gives 40, 0, 0, 0.
void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// The 40-byte header holds size, width, height, one plane, 4 bits per pixel and six zero fields.
// The 16-entry palette follows in blue, green, red, 0 order, then the pixel rows. `rows` must not
// be empty, and every row must be as wide as the first.
std::vector<uint8_t> packedStrip(const std::vector<std::string>& rows) {
    const int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
    // Rows are padded to whole 32-bit words. A width of 32 gives (128 + 31) / 32 * 4 = 16 bytes,
    // and a width of 16 gives 8 bytes.
    const int stride = (width * 4 + 31) / 32 * 4;
    std::vector<uint8_t> out;
    for (uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) put(out, v, 4);
    put(out, 1, 2);
    put(out, 4, 2);
    for (int i = 0; i < 6; ++i) put(out, 0, 4);
    for (COLORREF c : kPalette) out.insert(out.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    // Rows are stored bottom-up, so the last string is written first.
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
        for (int x = 0; x < width; ++x) {
            int v = paletteIndex(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
            // An even x fills the high nibble and an odd x the low one. 'o' at x 0 then 'b' at x 1
            // give 0xF0 | 0x0C = 0xFC.
            row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Image 0: a diagonal (its emboss copies overlap), a white-framed black
// block and a dark grey outline; nothing in it is symmetric. Image 1: every
// colour the loader maps, and two it does not, in columns two pixels wide.
const std::vector<std::string> kTestStrip = [] {
    const char* image0[15] = {
        "#...............", ".#......oooo....", "..#.....o##o....", "...#....o##o....", "....#...oooo....",
        ".....#..........", "......#...++++..", ".......#..+..+..", "........#.++++..", ".........#......",
        "..........#.....", "...........#....", "............#...", ".............#..", "..............#+",
    };
    std::vector<std::string> rows;
    // Appending 16 columns makes each row 32 wide, so the strip holds two 16 x 15 images.
    for (const char* row : image0) rows.push_back(std::string(row) + "##++..oobbmmrrnn");
    return rows;
}();

ToolbarTest* ToolbarTest::current = nullptr;

// Each message is recorded before onCommand runs, so the callback already sees it in `received`.
// Commands are answered with 0 here, while mouse moves still reach DefWindowProc.
LRESULT ToolbarTest::hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (current && (message == WM_COMMAND || message == WM_MOUSEMOVE)) {
        current->received.push_back({message, wParam, lParam});
        if (message == WM_COMMAND && current->onCommand) current->onCommand(wParam, lParam);
        if (message == WM_COMMAND) return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void ToolbarTest::SetUp() {
    resetProgramState();
    plat::resetPlatform();
    script = std::make_unique<testsupport::ScriptedBackend>();
    registerProgramResources();
    std::vector<std::string> strip = kTestStrip;
    plat::registerBitmap(kTestStripId, packedStrip(strip));

    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = ToolbarWndProc;
    wc.cbWndExtra = 2;
    wc.hInstance = kInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "ButtonBar";
    RegisterClass(&wc);
    wc = WNDCLASS{};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = kInstance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ToolbarHost";
    RegisterClass(&wc);

    // `current` is set before CreateWindow so that messages sent during creation already find this
    // fixture.
    current = this;
    host = CreateWindow("ToolbarHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, 0, 0, kInstance, nullptr);
    ASSERT_NE(host, 0);
    ShowWindow(host, SW_SHOW);
    pump();
}

void ToolbarTest::TearDown() {
    resetProgramState();
    plat::resetPlatform();
    current = nullptr;
    script.reset();
}

HWND ToolbarTest::makeToolbar(const std::vector<ToolbarButton>& buttons, int strip, int images) {
    toolbar = ToolbarCreate(host, WS_VISIBLE | WS_BORDER, 400, images, kInstance, strip, buttons.data(),
                            static_cast<int>(buttons.size()));
    pump();
    // Clearing `received` here means tests see only what follows the toolbar's creation.
    received.clear();
    return toolbar;
}

void ToolbarTest::pump() {
    MSG msg;
    // The guard stops after 1000 dispatches, so a window that keeps posting messages cannot hang
    // the test.
    for (int guard = 0; guard < 1000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++guard) DispatchMessage(&msg);
}

void ToolbarTest::mouse(plat::MouseEvent event, int x, int y) {
    POINT p{x, y};
    // The point passes through screen coordinates because mouseInput takes host client
    // coordinates.
    ClientToScreen(toolbar, &p);
    ScreenToClient(host, &p);
    plat::mouseInput(host, event, p.x, p.y);
    pump();
}

COLORREF ToolbarTest::at(int x, int y) {
    HDC dc = GetDC(toolbar);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(toolbar, dc);
    return c;
}

// Splits the pairs into the two parallel arrays that SetSysColors takes.
void ToolbarTest::setColours(const std::vector<std::pair<int, COLORREF>>& colours) {
    std::vector<int> indexes;
    std::vector<COLORREF> values;
    for (auto [i, c] : colours) {
        indexes.push_back(i);
        values.push_back(c);
    }
    SetSysColors(static_cast<int>(indexes.size()), indexes.data(), values.data());
}

std::vector<Message> ToolbarTest::commands() {
    std::vector<Message> out;
    for (const Message& m : received)
        if (m.message == WM_COMMAND) out.push_back(m);
    return out;
}

}  // namespace toolbar_test
