// The help viewer: one window per help window name.
#include <QApplication>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/qt/backend.h"
#include "platform/qt/text.h"
#include "platform/qt/views.h"

namespace plat::qt {

namespace {

// Escape closes a help window, as it does any viewer.
class HelpWindow : public QWidget {
public:
    HelpWindow() : QWidget(nullptr, Qt::Window) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) close();
        else QWidget::keyPressEvent(e);
    }
};

}  // namespace

bool QtBackend::showHelp(HWND owner, const char* windowName, const char* title, const char* html) {
    std::string key = windowName ? windowName : "";
    QPointer<QWidget>& window = helpWindows_[key];
    QTextBrowser* browser;
    TopLevelWidget* top = topLevelFor(owner);
    if (!window) {
        window = new HelpWindow;
        window->setObjectName("helpWindow");
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        browser = new QTextBrowser(window);
        browser->setObjectName("helpText");
        layout->addWidget(browser);
        bool secondary = !key.empty();
        window->resize(secondary ? 420 : 560, secondary ? 220 : 480);
        if (top) window->move(top->geometry().topLeft() + QPoint(40, 40));
    } else {
        browser = window->findChild<QTextBrowser*>("helpText");
    }
    window->setWindowIcon(top ? top->windowIcon() : QApplication::windowIcon());
    window->setWindowTitle(key.empty() ? QString("STRATILE Help") : fromAnsi(title));
    browser->setHtml(fromAnsi(html));
    window->show();
    window->raise();
    return true;
}

}  // namespace plat::qt
