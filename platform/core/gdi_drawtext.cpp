// DrawText: lines, word wrapping, alignment and '&' mnemonic prefixes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/gdi_internal.h"

using namespace plat::gdi;

namespace {

// One line to show: its characters and which of them are underlined.
struct Line {
    std::string text;
    std::vector<bool> underline;
};

int measure(const std::string& s, size_t from, size_t to) {
    return to > from ? plat::textRasterizer().width(s.data() + from, static_cast<int>(to - from)) : 0;
}

// "&x" underlines x, "&&" is a literal '&', a lone trailing '&' vanishes.
Line resolvePrefixes(const char* text, size_t length, bool prefixes) {
    Line line;
    for (size_t i = 0; i < length; ++i) {
        bool mark = false;
        if (prefixes && text[i] == '&') {
            if (++i == length) break;
            mark = text[i] != '&';
        }
        line.text.push_back(text[i]);
        line.underline.push_back(mark);
    }
    return line;
}

Line slice(const Line& l, size_t from, size_t to) {
    return Line{l.text.substr(from, to - from),
                std::vector<bool>(l.underline.begin() + static_cast<std::ptrdiff_t>(from),
                                  l.underline.begin() + static_cast<std::ptrdiff_t>(to))};
}

// Breaks at spaces so that lines fit `maxWidth`; a word wider than that gets
// a line of its own. Spaces at a break are dropped.
void wrap(const Line& para, int maxWidth, std::vector<Line>* out) {
    const std::string& s = para.text;
    const size_t n = s.size();
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < n) {
            size_t j = end;
            while (j < n && s[j] == ' ') ++j;
            while (j < n && s[j] != ' ') ++j;
            size_t trimmed = j;
            while (trimmed > start && s[trimmed - 1] == ' ') --trimmed;
            if (end != start && measure(s, start, trimmed) > maxWidth) break;
            end = j;
        }
        size_t last = end;
        while (last > start && s[last - 1] == ' ') --last;
        out->push_back(slice(para, start, last));
        start = end;
        while (start < n && s[start] == ' ') ++start;
        if (start >= n) break;
    }
}

std::vector<Line> layout(const char* text, size_t length, const RECT& rect, UINT format) {
    const bool prefixes = !(format & DT_NOPREFIX);
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(resolvePrefixes(text, length, prefixes));
        return lines;
    }
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < length && text[end] != '\n') ++end;
        size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
        Line para = resolvePrefixes(text + start, stop - start, prefixes);
        if (format & DT_WORDBREAK) wrap(para, rect.right - rect.left, &lines);
        else lines.push_back(std::move(para));
        if (end >= length) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

// Text is clipped to the rectangle. DT_VCENTER acts on single lines only.
// With DT_CALCRECT nothing is drawn: the rectangle's bottom is moved to fit
// the lines, and its right edge to fit the widest line (with DT_WORDBREAK
// only when a line is wider than the rectangle).
int DrawText(HDC hdc, const char* text, int length, RECT* rect, UINT format) {
    if (!rect || !text || !dc(hdc)) return 0;
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    const TEXTMETRIC tm = plat::textRasterizer().metrics();
    const std::vector<Line> lines = layout(text, n, *rect, format);
    const int height = static_cast<int>(lines.size()) * tm.tmHeight;

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines) widest = std::max(widest, measure(l.text, 0, l.text.size()));
        if (!(format & DT_WORDBREAK) || widest > rect->right - rect->left) rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }

    Target t;
    if (!target(hdc, &t)) return 0;
    const RECT clip = intersect(t.toDevice(*rect), t.clip);
    int y = rect->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - tm.tmHeight) / 2;
    const Paint ink = solidPaint(t, t.dc->textColour);
    for (const Line& l : lines) {
        const int w = measure(l.text, 0, l.text.size());
        int x = rect->left;
        if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - w) / 2;
        else if (format & DT_RIGHT) x = rect->right - w;
        drawText(t, x, y, l.text.data(), static_cast<int>(l.text.size()), clip);
        // The mnemonic underline: one row below the baseline, under the character's cell.
        const int uy = y + std::min(tm.tmAscent + 1, tm.tmHeight - 1) + t.dy;
        for (size_t k = 0; k < l.text.size(); ++k) {
            if (!l.underline[k]) continue;
            const int ux = x + t.dx + measure(l.text, 0, k);
            const RECT u{ux, uy, x + t.dx + measure(l.text, 0, k + 1), uy + 1};
            fill(t, intersect(u, clip), ink);
        }
        y += tm.tmHeight;
    }
    return height;
}
