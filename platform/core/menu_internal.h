// Menus as the core keeps them; backends read them to build native menus.
#pragma once

#include <string>
#include <vector>

#include "platform/win16.h"

namespace plat {

struct MenuItem {
    std::string text;
    UINT id = 0;
    UINT flags = 0;  // MF_CHECKED, MF_GRAYED, MF_SEPARATOR, MF_POPUP
    HMENU popup = 0;
};

const std::vector<MenuItem>* menuItems(HMENU menu);

}  // namespace plat
