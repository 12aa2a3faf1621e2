// The one reset of everything the platform holds.
#include "platform/core/backend.h"
#include "platform/core/gdi_internal.h"
#include "platform/core/wm_internal.h"

namespace plat {

void resetPlatform() {
    // Windows first: their procedures may still free blocks and objects.
    resetWindowManager();
    resetQueue();
    gdi::resetGdi();
    resetResources();
    resetMemory();
    resetSystemInformation();
    resetClipboard();
    resetCommonDialogs();
}

}  // namespace plat
