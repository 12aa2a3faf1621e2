// The one system font, drawn by Qt without anti-aliasing so every pixel is
// either ink or background.
#include "platform/qt/text.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace plat::qt {

QtTextRasterizer::QtTextRasterizer() : font_("DejaVu Sans") {
    font_.setPixelSize(12);
    font_.setBold(true);
    font_.setStyleStrategy(QFont::NoAntialias);
    font_.setHintingPreference(QFont::PreferFullHinting);
    QFontMetrics fm(font_);
    metrics_.tmAscent = fm.ascent();
    metrics_.tmDescent = fm.descent();
    metrics_.tmHeight = fm.ascent() + fm.descent();
    metrics_.tmInternalLeading = 0;
    metrics_.tmExternalLeading = fm.leading() > 0 ? fm.leading() : 0;
    metrics_.tmAveCharWidth = fm.averageCharWidth();
    metrics_.tmMaxCharWidth = fm.maxWidth();
}

TEXTMETRIC QtTextRasterizer::metrics() { return metrics_; }

int QtTextRasterizer::width(const char* text, int length) {
    if (length <= 0) return 0;
    return QFontMetrics(font_).horizontalAdvance(QString::fromLatin1(text, length));
}

void QtTextRasterizer::render(const char* text, int length, uint8_t* mask, int stride, int w, int h) {
    for (int y = 0; y < h; ++y) std::fill(mask + y * stride, mask + y * stride + w, uint8_t{0});
    if (length <= 0 || w <= 0 || h <= 0) return;
    if (image_.width() < w || image_.height() < h) image_ = QImage(w, h, QImage::Format_RGB32);
    image_.fill(Qt::white);
    {
        QPainter p(&image_);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(font_);
        p.setPen(Qt::black);
        p.drawText(0, metrics_.tmAscent, QString::fromLatin1(text, length));
    }
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        for (int x = 0; x < w; ++x) mask[y * stride + x] = qGray(row[x]) < 128 ? 1 : 0;
    }
}

}  // namespace plat::qt
