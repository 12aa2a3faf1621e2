// The atlas window: its controls, their layout, and what they command.
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "atlas/atlas_state.h"
#include "program/program.h"

// Zero while no atlas window exists; atlasCommand checks it to show the open window instead of
// making a second one, and onDestroy and resetAtlasState set it back to zero.
HWND atlasWindow = 0;
AtlasState atlasState;

namespace {

constexpr int kControlTop = 4, kControlHeight = 22;

// The item order of each list matches what choose reads back: index 0 of the rule sets means
// quiescentOnly, and the class and order lists follow ClassFilter and AtlasOrder, so a selection
// index casts straight to the enum.
const char* const kRuleSets[] = {"Entry 0 is 0", "All rules"};
const char* const kClasses[] = {"Any", "Complex", "Disordered", "Periodic", "Uniform"};
const char* const kOrders[] = {"Code", "Entropy", "Activity", "Complexity"};

// Width in pixels of the text in the device context of the window, used to size a label to fit its
// text exactly.
int textWidth(HWND hwnd, const char* text) {
    HDC dc = GetDC(hwnd);
    SIZE s{};
    GetTextExtentPoint(dc, text, static_cast<int>(std::strlen(text)), &s);
    ReleaseDC(hwnd, dc);
    return s.cx;
}

// Controls along the strip, left to right; a label and the control it names
// are one group, so that its mnemonic reaches the control.
struct StripPlacer {
    HWND parent;
    int x = 6;
    // Places the control at the running x and moves x past it with a 4-pixel gap, so controls are
    // laid out in the order they are added.
    HWND add(const char* cls, const char* text, DWORD style, int id, int width) {
        HWND h = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, kControlTop, width, kControlHeight, parent,
                              static_cast<HMENU>(id), appInstance, nullptr);
        x += width + 4;
        return h;
    }
    // The text sits level with the controls' own.
    void label(const char* text, int id) {
        // Two extra pixels keep the last letter from being clipped; the label sits 4 pixels lower
        // and 4 shorter than the controls.
        const int width = textWidth(parent, text) + 2;
        CreateWindow("STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP, x, kControlTop + 4, width,
                     kControlHeight - 4, parent, static_cast<HMENU>(id), appInstance, nullptr);
        x += width + 4;
    }
    // A drop-down list only, so the selection is always one of the items; items go in array order,
    // which keeps the index-to-enum mapping, and 6 more pixels separate one combo from the next
    // label.
    void combo(int id, const char* const* items, int count, int selected, int width) {
        HWND h = add("COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP, id, width);
        for (int i = 0; i < count; ++i) SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
        SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
        x += 6;
    }
};

// Each label is created just before its control, which fixes both the tab order and where a
// mnemonic lands; grid, scroll bar and status get placeholder sizes here, and layout gives them
// their real ones on WM_SIZE.
void createControls(HWND hwnd) {
    AtlasState& s = atlasState;
    StripPlacer strip{hwnd};
    strip.label("&Rules:", IDC_RULESLABEL);
    strip.combo(IDC_RULES, kRuleSets, 2, s.filter.quiescentOnly ? 0 : 1, 112);
    strip.label("&Class:", IDC_CLASSLABEL);
    strip.combo(IDC_CLASS, kClasses, 5, static_cast<int>(s.filter.cls), 100);
    strip.label("&Order:", IDC_ORDERLABEL);
    strip.combo(IDC_ORDER, kOrders, 4, static_cast<int>(s.filter.order), 92);
    strip.label("Co&de:", IDC_CODELABEL);
    HWND code = strip.add("EDIT", "", WS_BORDER | WS_TABSTOP | WS_GROUP, IDC_CODE, 76);
    // Twelve characters plus the terminator fit the 16-byte buffer that goToCode reads the box
    // into.
    SendMessage(code, EM_LIMITTEXT, 12, 0);
    strip.add("BUTTON", "&Go", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, IDC_GO, 36);
    s.grid = CreateWindow("AtlasGrid", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, kStripHeight, 10, 10,
                          hwnd, static_cast<HMENU>(IDC_GRID), appInstance, nullptr);
    s.scroll = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, kStripHeight, kScrollWidth, 10, hwnd,
                            static_cast<HMENU>(IDC_SCROLL), appInstance, nullptr);
    s.status = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 10, 10, hwnd,
                            static_cast<HMENU>(IDC_STATUS), appInstance, nullptr);
}

int statusHeight() { return atlasState.labelHeight + 6; }

// Below the strip, the grid and scroll bar share the height down to the status line. gridBottom
// never goes above kStripHeight, and widths never drop below zero, so a tiny window gets empty
// panes rather than negative sizes. Example: a 400 x 300 client area with labelHeight 18 gives
// statusHeight 24 and gridBottom 276, a grid 384 wide and 246 high, and the status line at y 279.
void layout(HWND hwnd) {
    AtlasState& s = atlasState;
    RECT client;
    GetClientRect(hwnd, &client);
    const int gridBottom = std::max(kStripHeight, client.bottom - statusHeight());
    MoveWindow(s.grid, 0, kStripHeight, std::max(0, client.right - kScrollWidth), gridBottom - kStripHeight, TRUE);
    MoveWindow(s.scroll, std::max(0, client.right - kScrollWidth), kStripHeight, kScrollWidth, gridBottom - kStripHeight,
               TRUE);
    MoveWindow(s.status, 6, gridBottom + 3, std::max(0, client.right - 12), statusHeight() - 3, TRUE);
    layoutAtlasGrid();
}

// The index is made before the listing because the listing keeps a reference to it.
// hardware_concurrency can report 0, hence the floor of one thread. The ready callback runs on a
// worker thread, so it only posts WM_ATLASREADY, and the results are taken on the loop's thread.
void startComputing(HWND hwnd) {
    AtlasState& s = atlasState;
    s.index = std::make_unique<RuleIndex>();
    s.listing = std::make_unique<AtlasListing>(*s.index);
    const int threads = s.threads > 0 ? s.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    s.workers = std::make_unique<AtlasWorkers>(threads, s.work,
                                               [hwnd] { PostMessageFromThread(hwnd, WM_ATLASREADY, 0, 0); });
}

// WM_CREATE runs inside CreateWindow, so labelHeight is already measured when atlasCommand sizes
// the new window.
LRESULT onCreate(HWND hwnd) {
    atlasWindow = hwnd;
    HDC dc = GetDC(hwnd);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(hwnd, dc);
    atlasState.labelHeight = tm.tmHeight + 2;
    startComputing(hwnd);
    createControls(hwnd);
    return 0;
}

void onDestroy() {
    AtlasState& s = atlasState;
    // The workers stop before what they report to goes.
    s.workers.reset();
    // The listing goes before the index it refers to.
    s.listing.reset();
    s.index.reset();
    s.cache.clear();
    s.page.clear();
    s.start.reset();
    s.grid = s.scroll = s.status = 0;
    atlasWindow = 0;
}

// CB_GETCURSEL gives a negative value when nothing is selected, and that case is ignored. Any
// change puts the page back at the start with the focus on the first slot, drops a move still
// waiting for scans, and re-ranks.
void choose(HWND hwnd, int id) {
    AtlasFilter& f = atlasState.filter;
    const int at = static_cast<int>(SendDlgItemMessage(hwnd, id, CB_GETCURSEL, 0, 0));
    if (at < 0) return;
    if (id == IDC_RULES) f.quiescentOnly = at == 0;
    if (id == IDC_CLASS) f.cls = static_cast<ClassFilter>(at);
    if (id == IDC_ORDER) f.order = static_cast<AtlasOrder>(at);
    atlasState.place = 0;
    atlasState.focus = 0;
    atlasState.moveWaiting = false;
    refreshAtlas(true);
}

// Spaces at either end are trimmed before the text is parsed.
void goToCode(HWND hwnd) {
    char text[16];
    GetDlgItemText(hwnd, IDC_CODE, text, sizeof text);
    std::string_view entry(text);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    const auto code = parseCodeOrDigits(entry);
    if (!code) {
        MessageBox(GetFocus(), "Invalid rule code (must be 0 - 1048575, or ten digits 0 - 3)", "Stratile",
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    AtlasState& s = atlasState;
    if (s.listing->byCode()) {
        // The list goes on from the rule, or from the next one that passes.
        const bool q = s.filter.quiescentOnly;
        // The place is a set position. For the entry-0 set, position p is code 4p, so rounding up
        // lands on the given code or the next one in the set: code 5 gives (5+3)/4 = 2, which is
        // code 8, and code 8 gives 2 as well.
        showAtlasPlace(q ? (*code + 3) / 4 : *code, 0);
    } else {
        // In a ranked order the place is a rank, so ranks are searched one by one for the code. A
        // rule that is not yet known, or that the filter turns away, is not among the ranks.
        uint32_t rank = 0;
        while (rank < s.listing->rankedCount() && s.listing->page(rank, 1).codes[0] != *code) ++rank;
        if (rank == s.listing->rankedCount()) {
            MessageBox(GetFocus(), ("Rule " + std::to_string(*code) + " is not among the rules listed.").c_str(),
                       "Stratile", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        showAtlasPlace(rank, 0);
    }
    SetFocus(s.grid);
}

void onCommand(HWND hwnd, WPARAM id, LPARAM lParam) {
    switch (id) {
    case IDC_RULES:
    case IDC_CLASS:
    case IDC_ORDER:
        if (HIWORD(lParam) == CBN_SELCHANGE) choose(hwnd, id);
        break;
    case IDC_GO: goToCode(hwnd); break;
    // Enter: in the code box it goes there; anywhere else it takes the focused rule.
    case IDOK:
        if (GetFocus() == GetDlgItem(hwnd, IDC_CODE)) goToCode(hwnd);
        else takeFocusedRule(false);
        break;
    // Escape closes the window; destroying it runs onDestroy, which stops the workers.
    case IDCANCEL: DestroyWindow(hwnd); break;
    }
}

void onScroll(WPARAM code, LPARAM lParam) {
    AtlasState& s = atlasState;
    // A line is one row of thumbnails (columns rules), a page is a whole grid.
    const int page = pageSize();
    switch (code) {
    case SB_LINEUP: moveAtlasPage(-s.columns, s.focus); break;
    case SB_LINEDOWN: moveAtlasPage(s.columns, s.focus); break;
    case SB_PAGEUP: moveAtlasPage(-page, s.focus); break;
    case SB_PAGEDOWN: moveAtlasPage(page, s.focus); break;
    case SB_TOP: showAtlasPlace(0, 0); break;
    case SB_BOTTOM: showAtlasEnd(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        int low = 0, high = 0;
        GetScrollRange(s.scroll, SB_CTL, &low, &high);
        const uint64_t end = s.listing->end();
        // The thumb's 0..high range is scaled onto 0..end in 64 bits, since end times high can
        // pass 2^32. Example: end 262144, high 32767 and position 16384 give place 131076.
        uint32_t place = high > 0 ? static_cast<uint32_t>(end * LOWORD(lParam) / static_cast<uint64_t>(high)) : 0;
        // By code with every rule shown, rows begin at multiples of the row's length.
        if (s.listing->byCode() && s.filter.cls == ClassFilter::Any) place -= place % static_cast<uint32_t>(s.columns);
        // Clamped to the last place, or to 0 for an empty list.
        showAtlasPlace(std::min<uint32_t>(place, end > 0 ? static_cast<uint32_t>(end - 1) : 0), s.focus);
        break;
    }
    }
}

}  // namespace

// A second command only brings the open window forward.
void atlasCommand() {
    if (atlasWindow) {
        ShowWindow(atlasWindow, SW_SHOW);
        BringWindowToTop(atlasWindow);
        SetFocus(atlasState.grid);
        return;
    }
    HWND hwnd = CreateWindow("RuleAtlas", "Rule atlas", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400, 300,
                             mainWindow, 0, appInstance, nullptr);
    if (!hwnd) return;
    // Four columns and three rows of thumbnails at first, the frame as the
    // window has it.
    RECT frame, client;
    GetWindowRect(hwnd, &frame);
    GetClientRect(hwnd, &client);
    // The client area is sized for four columns and three rows. Example: with labelHeight 18 it is
    // 8 + 4 x 168 + 16 = 696 pixels wide and 30 + 8 + 3 x 126 + 24 = 440 high. Adding the
    // window-minus-client difference of the new window turns that into a window size that fits any
    // frame.
    const int clientHeight = kStripHeight + kThumbGap + 3 * (kThumbHeight + atlasState.labelHeight + kThumbGap) +
                             statusHeight();
    const int clientWidth = kThumbGap + 4 * (kThumbWidth + kThumbGap) + kScrollWidth;
    MoveWindow(hwnd, frame.left, frame.top, clientWidth + (frame.right - frame.left) - client.right,
               clientHeight + (frame.bottom - frame.top) - client.bottom, TRUE);
    atlasSeesChanges();
    refreshAtlas(true);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetFocus(atlasState.grid);
}

// WM_SIZE also reaches DefWindowProc; the other handled messages return 0.
LRESULT AtlasWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return onCreate(hwnd);
    case WM_SIZE: layout(hwnd); break;
    case WM_COMMAND: onCommand(hwnd, wParam, lParam); return 0;
    case WM_VSCROLL: onScroll(wParam, lParam); return 0;
    case WM_ATLASREADY: takeAtlasResults(); return 0;
    case WM_DESTROY: onDestroy(); return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Both classes must be registered before atlasCommand creates windows by these names. The grid
// class reuses the same WNDCLASS but takes double clicks and has no icon.
void registerAtlasClasses(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = AtlasWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "Stratile");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "RuleAtlas";
    RegisterClass(&wc);

    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = AtlasGridProc;
    wc.hIcon = 0;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "AtlasGrid";
    RegisterClass(&wc);
}

// Assigning a fresh AtlasState destroys the old owned objects (joining any workers) and restores
// the default work function and thread count; it does not destroy a window.
void resetAtlasState() {
    atlasState = AtlasState{};
    atlasWindow = 0;
}
