/*
 * Runs a test program's gtest cases on Qt's offscreen platform. main writes a one-screen config
 * file, points QT_QPA_PLATFORM at it and starts a detached watchdog thread. It then runs the tests
 * inside a Qt Application, whose backend qtBackend returns. The watchdog counts secondsLeft down
 * once a second and ends the process with status 3 when the count reaches zero. The listener
 * resets the count to 60 at each test start.
 */
#include "tests/support/qt_main.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QtGlobal>
#include <QString>

#include "platform/qt/application.h"
#include "platform/qt/backend.h"
#include "resources/resources.h"

namespace testsupport {

namespace {
// Atomic because the watchdog thread counts it down while the test thread resets it.
std::atomic<int> secondsLeft{60};
plat::qt::QtBackend* theBackend = nullptr;

class WatchdogFeeder : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { feedWatchdog(); }
};
}  // namespace

void feedWatchdog() { secondsLeft = 60; }
plat::qt::QtBackend* qtBackend() { return theBackend; }

}  // namespace testsupport

namespace {
// The offscreen platform tells about every window feature it lacks.
void quietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith("This plugin does not support")) return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) std::abort();
}
}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quietOffscreen);
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the cases before each run: no window system is needed for that.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    // The process id keeps test programs that run at once from sharing one file.
    std::string config = "/tmp/stratile-screen-" + std::to_string(getpid()) + ".json";
    {
        std::ofstream out(config);
        out << R"({"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,)"
               R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    }
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    std::thread([] {
        while (--testsupport::secondsLeft > 0) std::this_thread::sleep_for(std::chrono::seconds(1));
        std::fprintf(stderr, "watchdog: a test ran for a minute without ending; it is taken as hung\n");
        // _Exit ends the process at once, without destructors or atexit handlers, so the config
        // file stays behind.
        std::_Exit(3);
    }).detach();
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::WatchdogFeeder);
    int result;
    {
        plat::qt::Application app(argc, argv);
        // Valid only while app lives, that is, for the tests run in this block.
        testsupport::theBackend = &app.backend();
        registerProgramResources();
        result = RUN_ALL_TESTS();
    }
    std::remove(config.c_str());
    return result;
}
