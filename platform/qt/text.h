#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <string>
#include <vector>

#include "platform/core/surface.h"

namespace plat::qt {

// The program's text (Windows-1252) as the toolkit's, and back; a character
// the code page lacks comes back as '?'.
QString fromAnsi(const char* text, int length = -1);
inline QString fromAnsi(const std::string& text) { return fromAnsi(text.data(), static_cast<int>(text.size())); }
std::string toAnsi(const QString& text);
// Whether every character of a text is one of the code page's.
bool fitsAnsi(const QString& text);

class QtTextRasterizer : public TextRasterizer {
public:
    QtTextRasterizer();
    TEXTMETRIC metrics() override;
    int width(const char* text, int length) override;
    void render(const char* text, int length, uint8_t* mask, int stride, int w, int h) override;
    const QFont& font() const { return font_; }

    // Draws the whole string with Qt in one go; what render() must equal.
    void renderWhole(const char* text, int length, uint8_t* mask, int stride, int w, int h);

private:
    struct Glyph {
        int advance = 0;
        int left = 0;  // where the ink box starts, relative to the pen position
        int width = 0;
        std::vector<uint8_t> ink;  // width x tmHeight
    };
    const Glyph& glyph(unsigned char c);

    QFont font_;
    TEXTMETRIC metrics_{};
    QImage image_;
    Glyph glyphs_[256];
    bool cached_[256] = {};
    // The string drawn last and its mask, w x h packed.
    std::string lastText_;
    std::vector<uint8_t> lastMask_;
    int lastWidth_ = 0, lastHeight_ = 0;
};

}  // namespace plat::qt
