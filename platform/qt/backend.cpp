#include "platform/qt/backend.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/core/input.h"
#include "platform/core/wm_internal.h"
#include "platform/qt/views.h"
#include "platform/resource.h"

namespace plat::qt {

namespace {

// The program checks its plain radio buttons and check boxes itself.
class RadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}
};

class CheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};

QElapsedTimer& flushTimer() {
    static QElapsedTimer t;
    return t;
}

QString latin1(const std::string& s) { return QString::fromLatin1(s.c_str()); }

}  // namespace

QtBackend::QtBackend() { flushTimer().start(); }

QtBackend::~QtBackend() {
    for (auto& [h, w] : topLevels_) delete w;
    for (auto& [name, w] : helpWindows_) delete w.data();
}

SIZE QtBackend::screenSize() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {1024, 768};
    QSize s = screen->geometry().size();
    return {s.width(), s.height()};
}

void QtBackend::flushSurfaces() {
    for (auto& [h, widget] : topLevels_) {
        Window* w = findWindow(h);
        if (!w || !w->surface) continue;
        RECT& d = w->surface->dirty;
        if (IsRectEmpty(&d)) continue;
        widget->view()->update(QRect(d.left, d.top, d.right - d.left, d.bottom - d.top));
        d = {0, 0, 0, 0};
    }
    flushTimer().restart();
}

void QtBackend::pump() {
    // Rows arrive far faster than a screen shows them: hand them on in batches.
    if (flushTimer().elapsed() >= 15) flushSurfaces();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtBackend::wait() {
    flushSurfaces();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

QWidget* QtBackend::widgetFor(HWND hwnd) const {
    auto t = topLevels_.find(hwnd);
    if (t != topLevels_.end()) return t->second;
    auto c = controls_.find(hwnd);
    return c != controls_.end() ? c->second.data() : nullptr;
}

TopLevelWidget* QtBackend::topLevelFor(HWND hwnd) const {
    auto t = topLevels_.find(topLevelOf(hwnd));
    return t != topLevels_.end() ? t->second : nullptr;
}

void QtBackend::windowCreated(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    if (w->style & WS_CHILD) {
        createControl(hwnd);
        return;
    }
    TopLevelWidget* owner = w->owner ? topLevelFor(w->owner) : nullptr;
    auto* widget = new TopLevelWidget(hwnd, owner, w->isDialog || owner);
    widget->setWindowTitle(latin1(w->text));
    if (w->cls && w->cls->wc.hIcon) {
        if (const IconImage* icon = iconImage(w->cls->wc.hIcon)) {
            QImage image(icon->width, icon->height, QImage::Format_ARGB32);
            for (int y = 0; y < icon->height; ++y)
                for (int x = 0; x < icon->width; ++x) {
                    size_t i = static_cast<size_t>(y * icon->width + x);
                    uint32_t c = icon->pixels[i];
                    image.setPixel(x, y, qRgba(GetRValue(c), GetGValue(c), GetBValue(c), icon->opaque[i] ? 255 : 0));
                }
            widget->setWindowIcon(QIcon(QPixmap::fromImage(image)));
        }
    }
    if (owner) {
        widget->setWindowModality(Qt::WindowModal);
        widget->move(w->rect.left, w->rect.top);
    }
    topLevels_[hwnd] = widget;
}

void QtBackend::createControl(HWND hwnd) {
    Window* w = findWindow(hwnd);
    TopLevelWidget* top = topLevelFor(hwnd);
    if (!w || !top) return;
    QWidget* widget = nullptr;
    QString text = latin1(w->text);
    switch (w->kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* b = new QPushButton(text, top->view());
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, [hwnd] { controlClicked(hwnd); });
        widget = b;
        break;
    }
    case ControlKind::RadioButton: {
        auto* b = new RadioButton(text, top->view());
        b->setAutoExclusive(false);
        QObject::connect(b, &QAbstractButton::clicked, b, [hwnd] { controlClicked(hwnd); });
        widget = b;
        break;
    }
    case ControlKind::CheckBox: {
        auto* b = new CheckBox(text, top->view());
        QObject::connect(b, &QAbstractButton::clicked, b, [hwnd] { controlClicked(hwnd); });
        widget = b;
        break;
    }
    case ControlKind::Edit: {
        auto* e = new QLineEdit(text, top->view());
        QObject::connect(e, &QLineEdit::textEdited, e,
                [hwnd](const QString& t) { controlTextEdited(hwnd, t.toLatin1().constData()); });
        widget = e;
        break;
    }
    default:
        return;  // our own classes draw themselves on the surface
    }
    widget->setFont(QApplication::font());
    controls_[hwnd] = widget;
    windowMoved(hwnd);
    syncControl(hwnd);
    widget->setVisible(w->visible);
}

void QtBackend::windowDestroyed(HWND hwnd) {
    auto t = topLevels_.find(hwnd);
    if (t != topLevels_.end()) {
        t->second->hide();
        t->second->deleteLater();
        topLevels_.erase(t);
        return;
    }
    auto c = controls_.find(hwnd);
    if (c != controls_.end()) {
        if (c->second) c->second->deleteLater();
        controls_.erase(c);
    }
}

void QtBackend::windowShown(HWND hwnd, bool visible) {
    auto t = topLevels_.find(hwnd);
    if (t == topLevels_.end()) return;
    if (visible) {
        t->second->show();
        t->second->raise();
        t->second->activateWindow();
    } else {
        t->second->hide();
    }
}

void QtBackend::windowMoved(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    auto t = topLevels_.find(hwnd);
    if (t != topLevels_.end()) {
        t->second->fitClient();
        return;
    }
    QWidget* widget = widgetFor(hwnd);
    if (!widget) return;
    POINT o = clientOriginInSurface(hwnd);
    widget->setGeometry(o.x - w->border.left, o.y - w->border.top, w->rect.right - w->rect.left,
                        w->rect.bottom - w->rect.top);
}

void QtBackend::textChanged(HWND hwnd) {
    Window* w = findWindow(hwnd);
    QWidget* widget = widgetFor(hwnd);
    if (!w || !widget) return;
    if (topLevels_.count(hwnd)) {
        widget->setWindowTitle(latin1(w->text));
    } else if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        if (e->text() != latin1(w->text)) e->setText(latin1(w->text));
    } else if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
        b->setText(latin1(w->text));
    }
}

void QtBackend::syncControl(HWND hwnd) {
    Window* w = findWindow(hwnd);
    QWidget* widget = widgetFor(hwnd);
    if (!w || !widget) return;
    widget->setEnabled(!(w->style & WS_DISABLED));
    if (auto* b = qobject_cast<QPushButton*>(widget)) b->setDefault(w->kind == ControlKind::DefPushButton);
    if (auto* b = qobject_cast<QAbstractButton*>(widget); b && b->isCheckable() != (w->kind != ControlKind::PushButton &&
                                                                                   w->kind != ControlKind::DefPushButton))
        b->setCheckable(w->kind != ControlKind::PushButton && w->kind != ControlKind::DefPushButton);
    if (auto* b = qobject_cast<QAbstractButton*>(widget); b && b->isCheckable()) b->setChecked(w->check != 0);
    if (auto* e = qobject_cast<QLineEdit*>(widget)) e->setMaxLength(w->textLimit > 0 ? w->textLimit : 32767);
}

void QtBackend::stateChanged(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) return;
    auto t = topLevels_.find(hwnd);
    if (t != topLevels_.end()) {
        // A top-level disabled by a modal dialog keeps drawing; only input stops.
        return;
    }
    QWidget* widget = widgetFor(hwnd);
    if (!widget) return;
    syncControl(hwnd);
    widget->setVisible(w->visible);
}

void QtBackend::focusChanged(HWND hwnd) {
    QWidget* widget = widgetFor(hwnd);
    if (!widget) return;
    if (auto* t = qobject_cast<TopLevelWidget*>(widget)) t->view()->setFocus();
    else widget->setFocus();
}

void QtBackend::menuChanged(HMENU) {
    for (auto& [h, widget] : topLevels_) widget->syncMenuChecks();
}

void QtBackend::cursorChanged(HCURSOR cursor) {
    Qt::CursorShape shape = cursor == 2 ? Qt::WaitCursor : cursor == 3 ? Qt::CrossCursor : Qt::ArrowCursor;
    for (auto& [h, widget] : topLevels_) widget->view()->setCursor(shape);
}

int QtBackend::messageBox(HWND owner, const char* text, const char* caption, UINT flags) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & 0xF0) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
    }
    bool okCancel = (flags & 0x0F) == MB_OKCANCEL;
    QMessageBox box(icon, QString::fromLatin1(caption), QString::fromLatin1(text),
                    okCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok, topLevelFor(owner));
    flushSurfaces();
    return box.exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
}

void QtBackend::beep(UINT) { QApplication::beep(); }

bool QtBackend::showHelp(HWND owner, const char* windowName, const char* title, const char* html) {
    std::string key = windowName ? windowName : "";
    QPointer<QWidget>& window = helpWindows_[key];
    QTextBrowser* browser;
    if (!window) {
        window = new QWidget(nullptr, Qt::Window);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        browser = new QTextBrowser(window);
        browser->setObjectName("helpText");
        layout->addWidget(browser);
        bool secondary = !key.empty();
        window->resize(secondary ? 420 : 560, secondary ? 220 : 480);
        if (TopLevelWidget* top = topLevelFor(owner))
            window->move(top->geometry().topLeft() + QPoint(40, 40));
    } else {
        browser = window->findChild<QTextBrowser*>("helpText");
    }
    window->setWindowTitle(key.empty() ? QString("STRATILE Help") : QString::fromLatin1(title));
    browser->setHtml(QString::fromLatin1(html));
    window->show();
    window->raise();
    return true;
}

}  // namespace plat::qt
