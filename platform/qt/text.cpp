// The one system font, drawn by Qt without anti-aliasing so every pixel is
// either ink or background.
#include "platform/qt/text.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "platform/core/codepage.h"

namespace plat::qt {

QString fromAnsi(const char* text, int length) {
    if (!text) return {};
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    QString out;
    out.reserve(static_cast<qsizetype>(n));
    // Every character of the code page lies in the first plane: one QChar each.
    for (size_t i = 0; i < n; ++i) out += QChar(static_cast<char16_t>(ansiToUnicode(static_cast<unsigned char>(text[i]))));
    return out;
}

std::string toAnsi(const QString& text) {
    std::string out;
    for (char32_t c : text.toUcs4()) out += static_cast<char>(unicodeToAnsi(c));
    return out;
}

bool fitsAnsi(const QString& text) {
    for (char32_t c : text.toUcs4())
        if (!inAnsiCodePage(c)) return false;
    return true;
}

QtTextRasterizer::QtTextRasterizer() : font_("DejaVu Sans") {
    font_.setPixelSize(12);
    font_.setBold(true);
    font_.setStyleStrategy(QFont::NoAntialias);
    font_.setHintingPreference(QFont::PreferFullHinting);
    // Without kerning a string is its glyphs side by side, so glyphs can be
    // drawn once and reused: the counter is redrawn for every row.
    font_.setKerning(false);
    QFontMetrics fm(font_);
    // The cell is 16 pixels high like the classic system font's, so that
    // dialog units come out at 8 x 16 pixels and the dialogs keep their layout.
    const int leading = std::max(0, 16 - fm.ascent() - fm.descent());
    metrics_.tmAscent = fm.ascent() + leading;
    metrics_.tmDescent = fm.descent();
    metrics_.tmHeight = metrics_.tmAscent + metrics_.tmDescent;
    metrics_.tmInternalLeading = leading;
    metrics_.tmExternalLeading = fm.leading() > 0 ? fm.leading() : 0;
    metrics_.tmAveCharWidth = fm.averageCharWidth();
    metrics_.tmMaxCharWidth = fm.maxWidth();
    lastText_.reserve(256);
    lastMask_.reserve(64 * 1024);
}

TEXTMETRIC QtTextRasterizer::metrics() { return metrics_; }

int QtTextRasterizer::width(const char* text, int length) {
    int w = 0;
    for (int i = 0; i < length; ++i) w += glyph(static_cast<unsigned char>(text[i])).advance;
    return w;
}

const QtTextRasterizer::Glyph& QtTextRasterizer::glyph(unsigned char c) {
    Glyph& g = glyphs_[c];
    if (cached_[c]) return g;
    cached_[c] = true;
    const char ch = static_cast<char>(c);
    const QString shown = fromAnsi(&ch, 1);
    g.advance = QFontMetrics(font_).horizontalAdvance(shown);
    // Room for ink that reaches past the advance on either side.
    const int pad = metrics_.tmHeight;
    const int cell = g.advance + 2 * pad;
    std::vector<uint8_t> full(static_cast<size_t>(cell * metrics_.tmHeight));
    QImage image(cell, metrics_.tmHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(font_);
        p.setPen(Qt::black);
        p.drawText(pad, metrics_.tmAscent, shown);
    }
    int first = cell, last = -1;
    for (int y = 0; y < metrics_.tmHeight; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < cell; ++x)
            if (qGray(row[x]) < 128) {
                full[static_cast<size_t>(y * cell + x)] = 1;
                first = std::min(first, x);
                last = std::max(last, x);
            }
    }
    if (last < 0) return g;
    g.left = first - pad;
    g.width = last - first + 1;
    g.ink.resize(static_cast<size_t>(g.width * metrics_.tmHeight));
    for (int y = 0; y < metrics_.tmHeight; ++y)
        for (int x = 0; x < g.width; ++x)
            g.ink[static_cast<size_t>(y * g.width + x)] = full[static_cast<size_t>(y * cell + first + x)];
    return g;
}

void QtTextRasterizer::render(const char* text, int length, uint8_t* mask, int stride, int w, int h) {
    // The run loop redraws its counter for every row and only its last digits
    // change: the columns left of the first changed character come from the
    // previous string's mask, the rest is drawn again.
    int common = 0;
    if (w == lastWidth_ && h == lastHeight_)
        while (common < length && common < static_cast<int>(lastText_.size()) && text[common] == lastText_[common])
            ++common;
    int pen = 0;
    for (int i = 0; i < common; ++i) pen += glyph(static_cast<unsigned char>(text[i])).advance;
    // Ink may reach a little past a glyph's advance on either side.
    const int cut = common == 0 ? 0 : std::clamp(pen - metrics_.tmHeight, 0, w);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = mask + y * stride;
        if (cut > 0) std::copy(lastMask_.begin() + y * w, lastMask_.begin() + y * w + cut, row);
        std::fill(row + cut, row + w, uint8_t{0});
    }
    pen = 0;
    const int rows = std::min(h, metrics_.tmHeight);
    for (int i = 0; i < length; ++i) {
        const Glyph& g = glyph(static_cast<unsigned char>(text[i]));
        const int start = pen + g.left;
        pen += g.advance;
        const int x0 = std::max(cut - start, 0), x1 = std::min(g.width, w - start);
        for (int y = 0; y < rows && x0 < x1; ++y) {
            const uint8_t* __restrict ink = g.ink.data() + y * g.width;
            uint8_t* __restrict out = mask + y * stride + start;
            for (int x = x0; x < x1; ++x) out[x] |= ink[x];
        }
    }
    lastText_.assign(text, static_cast<size_t>(length));
    lastWidth_ = w;
    lastHeight_ = h;
    lastMask_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) std::copy(mask + y * stride, mask + y * stride + w, lastMask_.begin() + y * w);
}

void QtTextRasterizer::renderWhole(const char* text, int length, uint8_t* mask, int stride, int w, int h) {
    for (int y = 0; y < h; ++y) std::fill(mask + y * stride, mask + y * stride + w, uint8_t{0});
    if (length <= 0 || w <= 0 || h <= 0) return;
    if (image_.width() < w || image_.height() < h) image_ = QImage(w, h, QImage::Format_RGB32);
    image_.fill(Qt::white);
    {
        QPainter p(&image_);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(font_);
        p.setPen(Qt::black);
        p.drawText(0, metrics_.tmAscent, fromAnsi(text, length));
    }
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        for (int x = 0; x < w; ++x) mask[y * stride + x] = qGray(row[x]) < 128 ? 1 : 0;
    }
}

}  // namespace plat::qt
