// A top-level window to hold gauges, a freshly probed gauge class, and the
// pixels of a gauge as its window shows them.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/gauge.h"
#include <memory>

#include "platform/core/backend.h"
#include "platform/core/display.h"
#include "platform/core/surface.h"
#include "platform/core/wm_internal.h"
#include "tests/support/scripted_backend.h"

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kGrey = RGB(128, 128, 128),
                   kFace = RGB(192, 192, 192), kBlue = RGB(0, 0, 255);

class GaugeTest : public ::testing::Test {
protected:
    HWND parent = 0;

    std::unique_ptr<testsupport::ScriptedBackend> script;

    void SetUp() override {
        resetGaugeClass();
        plat::resetPlatform();
        script = std::make_unique<testsupport::ScriptedBackend>();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = 1;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "GaugeTestParent";
        RegisterClass(&wc);
        parent = CreateWindow("GaugeTestParent", "gauges", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 300, 0, 0, 1,
                              nullptr);
        ASSERT_NE(parent, 0);
        paintAll();
    }

    void TearDown() override {
        resetGaugeClass();
        plat::resetPlatform();
        script.reset();
    }

    // Dispatches everything waiting, paint messages included.
    void paintAll() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }

    // A gauge of the (freshly probed) class, shown and painted.
    HWND makeGauge(DWORD style, int width, int height, int x = 20, int y = 20) {
        EXPECT_EQ(registerGaugeClass(1), 1);
        HWND g = CreateWindow("ProgressGauge", "", WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent, 0, 1,
                              nullptr);
        EXPECT_NE(g, 0);
        paintAll();
        return g;
    }

    LRESULT send(HWND g, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessage(g, message, wParam, lParam);
    }

    // The pixel at client (x, y) of a window, as its top-level surface holds it.
    COLORREF at(HWND w, int x, int y) {
        POINT o = plat::clientOriginInSurface(w);
        return plat::windowSurface(plat::topLevelOf(w))->row(o.y + y)[o.x + x];
    }
    void poke(HWND w, int x, int y, COLORREF c) {
        HDC dc = GetDC(w);
        SetPixel(dc, x, y, c);
        ReleaseDC(w, dc);
    }

    std::vector<COLORREF> snapshot(HWND w) {
        RECT r;
        GetClientRect(w, &r);
        std::vector<COLORREF> out;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) out.push_back(at(w, x, y));
        return out;
    }

    SIZE textSize(const std::string& text) {
        HDC dc = GetDC(parent);
        SIZE s;
        GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &s);
        ReleaseDC(parent, dc);
        return s;
    }

    // Where the percentage goes: centred in the bar by its 16-bit halved
    // slack, then moved by textOffset from the client origin.
    POINT textPosition(const RECT& bar, const std::string& text, int textOffset) {
        SIZE s = textSize(text);
        return POINT{(static_cast<uint16_t>(bar.right - bar.left - s.cx) >> 1) + textOffset,
                     (static_cast<uint16_t>(bar.bottom - bar.top - s.cy) >> 1) + textOffset};
    }

    // Ink of the text in the system font, 1 where a pixel is drawn.
    std::vector<uint8_t> inkOf(const std::string& text, SIZE* size) {
        *size = textSize(text);
        HDC screen = GetDC(0);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, size->cx, size->cy);
        HGDIOBJ old = SelectObject(memory, bitmap);
        PatBlt(memory, 0, 0, size->cx, size->cy, WHITENESS);
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, kBlack);
        TextOut(memory, 0, 0, text.c_str(), static_cast<int>(text.size()));
        std::vector<uint8_t> ink;
        for (int y = 0; y < size->cy; ++y)
            for (int x = 0; x < size->cx; ++x) ink.push_back(GetPixel(memory, x, y) == kBlack);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(0, screen);
        return ink;
    }

    // The bar as painted: inside `bar`, the part `filled` in `barColour` and
    // the rest in `backColour`, with the text at `textAt` in the colour of the
    // other part. Fails also when none of the text's ink lands in the bar.
    ::testing::AssertionResult barShows(HWND g, const RECT& bar, const RECT& filled, const std::string& text,
                                        POINT textAt, COLORREF barColour, COLORREF backColour) {
        SIZE size;
        const std::vector<uint8_t> ink = inkOf(text, &size);
        int inked = 0;
        for (int y = bar.top; y < bar.bottom; ++y)
            for (int x = bar.left; x < bar.right; ++x) {
                const int tx = x - textAt.x, ty = y - textAt.y;
                const bool isInk = tx >= 0 && ty >= 0 && tx < size.cx && ty < size.cy &&
                                   ink[static_cast<size_t>(ty * size.cx + tx)];
                const bool isFilled = x >= filled.left && x < filled.right && y >= filled.top && y < filled.bottom;
                inked += isInk;
                const COLORREF want = isFilled != isInk ? barColour : backColour;
                if (at(g, x, y) != want)
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " is " << std::hex << at(g, x, y) << ", want " << want
                           << (isInk ? " (text)" : "") << (isFilled ? " (filled)" : "");
            }
        if (inked < 10) return ::testing::AssertionFailure() << "hardly any of \"" << text << "\" lies in the bar";
        return ::testing::AssertionSuccess();
    }

    // A ring one pixel wide just inside `r`, all of colour c.
    ::testing::AssertionResult ringIs(HWND g, const RECT& r, COLORREF c) {
        for (int x = r.left; x < r.right; ++x)
            for (int y : {r.top, r.bottom - 1})
                if (at(g, x, y) != c) return ::testing::AssertionFailure() << "ring pixel " << x << "," << y;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x : {r.left, r.right - 1})
                if (at(g, x, y) != c) return ::testing::AssertionFailure() << "ring pixel " << x << "," << y;
        return ::testing::AssertionSuccess();
    }
};
