// Core icons as Qt icons.
#pragma once

#include <QIcon>

#include "platform/win16.h"

namespace plat::qt {

QIcon iconFor(HICON icon);

}  // namespace plat::qt
