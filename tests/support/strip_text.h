// The toolbar's images as kept in resources/toolbar_strip.txt, read back as
// colours for comparing with what is drawn.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "platform/win16.h"

namespace testsupport {

// [image][y][x] colours; empty when the file cannot be read.
inline std::vector<std::vector<std::vector<COLORREF>>> stripImages() {
    std::ifstream in(std::string(STRATILE_SOURCE_DIR) + "/resources/toolbar_strip.txt");
    std::vector<std::vector<std::vector<COLORREF>>> images;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("image ", 0) == 0) {
            images.emplace_back();
            continue;
        }
        if (images.empty() || line.empty()) continue;
        std::vector<COLORREF> row;
        for (char c : line)
            row.push_back(c == '#' ? RGB(0, 0, 0) : c == '+' ? RGB(128, 128, 128) : c == '.' ? RGB(192, 192, 192)
                          : c == 'o' ? RGB(255, 255, 255) : CLR_INVALID);
        images.back().push_back(row);
    }
    return images;
}

}  // namespace testsupport
