/*
 * Turns a core icon into a Qt icon by copying its pixels into an ARGB image, each pixel either
 * fully opaque or fully transparent by its opaque flag.
 */
#include "platform/qt/icons.h"

#include <QImage>
#include <QPixmap>

#include "platform/resource.h"

namespace plat::qt {

QIcon iconFor(HICON handle) {
    const IconImage* icon = iconImage(handle);
    // A handle with no image gives an empty QIcon.
    if (!icon) return {};
    QImage image(icon->width, icon->height, QImage::Format_ARGB32);
    for (int y = 0; y < icon->height; ++y)
        for (int x = 0; x < icon->width; ++x) {
            // Pixels and opaque flags are row-major: in a 16-wide icon, x 2 of row 1 is entry 18.
            size_t i = static_cast<size_t>(y * icon->width + x);
            uint32_t c = icon->pixels[i];
            image.setPixel(x, y, qRgba(GetRValue(c), GetGValue(c), GetBValue(c), icon->opaque[i] ? 255 : 0));
        }
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace plat::qt
