// The progress gauge ("ProgressGauge"): a bar filled to a position of a
// range with the percentage written across it, flat or inside a 3-D bevel;
// and the progress window ("GaugeFrame") that holds one for the export.
#pragma once

#include "platform/win16.h"

// Gauge messages; wParam or lParam carries the value, results come in the low word.
constexpr UINT GAUGE_SETRANGE = WM_USER + 0, GAUGE_GETRANGE = WM_USER + 1, GAUGE_SETPOSITION = WM_USER + 2,
               GAUGE_GETPOSITION = WM_USER + 3, GAUGE_SETORIENTATION = WM_USER + 4,
               GAUGE_GETORIENTATION = WM_USER + 5, GAUGE_SETBARCOLOUR = WM_USER + 6,
               GAUGE_GETBACKCOLOUR = WM_USER + 7, GAUGE_SETBACKCOLOUR = WM_USER + 8,
               GAUGE_GETBARCOLOUR = WM_USER + 9, GAUGE_SETBEVELWIDTH = WM_USER + 10,
               GAUGE_GETBEVELWIDTH = WM_USER + 11, GAUGE_SETBANDWIDTH = WM_USER + 12,
               GAUGE_GETBANDWIDTH = WM_USER + 13, GAUGE_DELTAPOSITION = WM_USER + 14;

// Where the filled part grows from; any other value fills from the left.
constexpr WORD GAUGE_LEFTTORIGHT = 0, GAUGE_RIGHTTOLEFT = 1, GAUGE_BOTTOMTOTOP = 2, GAUGE_TOPTOBOTTOM = 3;

// Window style bit asking for the 3-D look (shown where the display can).
constexpr DWORD GAUGE_STYLE_3D = 0x8000;

// Bevel edge flags. Only BEVEL_SUNKEN changes the look: without it an edge is raised.
constexpr UINT BEVEL_SUNKEN = 1, BEVEL_RAISED = 2, BEVEL_TOP = 4, BEVEL_BOTTOM = 8, BEVEL_LEFT = 0x10,
               BEVEL_RIGHT = 0x20;

// One per gauge, in the local heap; window word 0 holds its handle.
struct GaugeInfo {
    WORD range;
    WORD position;
    WORD orientation;
    WORD bevelWidth;
    WORD bandWidth;
    HFONT font;
    COLORREF barColour;
    COLORREF backColour;
};

// Class-wide, from the display probe at the first registration.
extern WORD gaugeClassRegistered;
extern COLORREF defaultBarColour;
extern COLORREF defaultBackColour;
extern WORD gaugeCan3D;

// The gauge of the progress window (the last one it made).
extern HWND gaugeWindow;

// 1 when "ProgressGauge" is registered (now or before), 0 on failure.
WORD registerGaugeClass(HINSTANCE instance);
// Unregisters "ProgressGauge" and forgets the probe, so that the next
// registration probes the display again; for tests.
void resetGaugeClass();

LRESULT gaugeWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void paintGauge(HWND window, HDC dc);
void drawBevelFrame(HDC dc, const RECT& rect, int width, UINT style);
void drawBevelEdge(HDC dc, int x, int y, int length, int width, UINT flags);
void drawBevelBand(HDC dc, const RECT& rect, int width);
void configureGauge(HWND gauge, WORD orientation, WORD range, WORD bandWidth, WORD bevelWidth, COLORREF backColour,
                    COLORREF barColour);

// The progress window: forwards WM_USER (range) and WM_USER + 2 (position)
// to its gauge and keeps the keyboard focus.
LRESULT GaugeFrameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void registerGaugeFrameClass(HINSTANCE instance);
