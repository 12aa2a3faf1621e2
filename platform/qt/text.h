#pragma once

#include <QFont>
#include <QImage>

#include "platform/core/surface.h"

namespace plat::qt {

class QtTextRasterizer : public TextRasterizer {
public:
    QtTextRasterizer();
    TEXTMETRIC metrics() override;
    int width(const char* text, int length) override;
    void render(const char* text, int length, uint8_t* mask, int stride, int w, int h) override;
    const QFont& font() const { return font_; }

private:
    QFont font_;
    TEXTMETRIC metrics_{};
    QImage image_;
};

}  // namespace plat::qt
