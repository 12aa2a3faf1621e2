#include "platform/qt/application.h"

#include <QApplication>
#include <QFont>

#include "platform/qt/backend.h"
#include "platform/qt/style.h"
#include "platform/qt/text.h"

namespace plat::qt {

struct Application::Parts {
    Parts(int& argc, char** argv) : app(argc, argv) {}
    QApplication app;
    QtBackend backend;
    QtTextRasterizer text;
};

Application::Application(int& argc, char** argv) : parts_(std::make_unique<Parts>(argc, argv)) {
    useClassicLook();
    QFont controls("DejaVu Sans");
    controls.setPixelSize(12);
    QApplication::setFont(controls);
    QApplication::setApplicationName("STRATILE");
    // The launcher entry and the Wayland application id.
    QGuiApplication::setDesktopFileName("org.stratile.Stratile");
    // Our own loop decides when the program ends, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    setTextRasterizer(&parts_->text);
    setBackend(&parts_->backend);
}

Application::~Application() {
    setBackend(nullptr);
    setTextRasterizer(nullptr);
}

QtBackend& Application::backend() { return parts_->backend; }

}  // namespace plat::qt
