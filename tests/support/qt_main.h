// Test programs that need the Qt backend run on Qt's offscreen platform with a
// fixed 1024 x 768 screen, under a watchdog that ends a hung test.
#pragma once

namespace plat::qt {
class QtBackend;
}

namespace testsupport {
// Restarts the watchdog's count for the next test.
void feedWatchdog();
// The Qt backend the test program runs on.
plat::qt::QtBackend* qtBackend();
}
