// Writes the program's icon as the freedesktop icon theme wants it: a PNG per
// size under hicolor/NxN/apps. Sizes that are multiples of 32 enlarge each
// pixel to a square; 16 keeps every second pixel, and 48 is that 16-pixel
// image tripled, so that every size stays pixel-exact.
#include <cstdio>
#include <string>

#include <QDir>
#include <QImage>

#include "platform/resource.h"

void registerIcons();

namespace {

QImage iconAt32() {
    const plat::IconImage* icon = plat::iconImage(LoadIcon(1, "STRATILE"));
    QImage image(icon->width, icon->height, QImage::Format_ARGB32);
    for (int y = 0; y < icon->height; ++y)
        for (int x = 0; x < icon->width; ++x) {
            size_t i = static_cast<size_t>(y * icon->width + x);
            uint32_t c = icon->pixels[i];
            image.setPixel(x, y, qRgba(GetRValue(c), GetGValue(c), GetBValue(c), icon->opaque[i] ? 255 : 0));
        }
    return image;
}

// Each source pixel becomes a k x k square.
QImage enlarged(const QImage& source, int k) {
    QImage out(source.width() * k, source.height() * k, QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, source.pixel(x / k, y / k));
    return out;
}

QImage everySecondPixel(const QImage& source) {
    QImage out(source.width() / 2, source.height() / 2, QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, source.pixel(2 * x, 2 * y));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    registerIcons();
    const QImage base = iconAt32();
    const QImage small = everySecondPixel(base);
    const struct {
        int size;
        QImage image;
    } icons[] = {{16, small},
                 {32, base},
                 {48, enlarged(small, 3)},
                 {64, enlarged(base, 2)},
                 {128, enlarged(base, 4)},
                 {256, enlarged(base, 8)}};
    for (const auto& icon : icons) {
        const QString size = QString::number(icon.size);
        const QString folder = QString("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1]), size);
        if (!QDir().mkpath(folder) || !icon.image.save(folder + "/org.stratile.Stratile.png")) {
            std::fprintf(stderr, "%s: cannot write the %dx%d icon in %s\n", argv[0], icon.size, icon.size,
                         folder.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
