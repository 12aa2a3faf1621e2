#include "platform/qt/backend.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "platform/core/input.h"
#include "platform/qt/icons.h"
#include "platform/qt/text.h"
#include "platform/qt/views.h"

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

// An edit box takes only characters the program's code page has; one without
// automatic horizontal scrolling also stops typing where the text would pass
// the box's visible width.
class EditBox : public QLineEdit {
public:
    EditBox(const QString& text, QWidget* parent, bool scrolls)
        : QLineEdit(text, parent), scrolls_(scrolls), shown_(text) {
        setValidator(new Takes(this));
        connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { shown_ = t; });
    }
    bool scrolls() const { return scrolls_; }
    // The width the text may take without scrolling.
    int room() const {
        QStyleOptionFrame option;
        initStyleOption(&option);
        QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        QMargins m = textMargins();
        // Qt keeps two pixels on either side of the text, and one for the caret.
        return r.width() - m.left() - m.right() - 2 * 2 - 1;
    }

private:
    class Takes : public QValidator {
    public:
        explicit Takes(EditBox* edit) : QValidator(edit), edit_(edit) {}
        State validate(QString& input, int&) const override {
            if (!fitsAnsi(input)) return Invalid;
            // Shortening is always allowed, even of a text set wider by the program.
            if (edit_->scrolls_ || input.size() <= edit_->shown_.size()) return Acceptable;
            return edit_->fontMetrics().horizontalAdvance(input) <= edit_->room() ? Acceptable : Invalid;
        }

    private:
        EditBox* edit_;
    };
    bool scrolls_;
    QString shown_;  // the text before the change being validated
};

// Button texts keep their '&' underline, but the core finds the mnemonics.
void setButtonText(QAbstractButton* b, const QString& text) {
    b->setText(text);
    b->setShortcut(QKeySequence());
}

HWND hwndOf(QObject* o) { return static_cast<HWND>(o->property("stratileHwnd").toUInt()); }

// The core's list and choice, changed only where they differ so that an open
// list is left alone.
void showList(QComboBox* c, const WindowView& v) {
    const QSignalBlocker quiet(c);
    bool same = c->count() == static_cast<int>(v.items.size());
    for (int i = 0; same && i < c->count(); ++i) same = c->itemText(i) == fromAnsi(v.items[static_cast<size_t>(i)]);
    if (!same) {
        c->clear();
        for (const std::string& item : v.items) c->addItem(fromAnsi(item));
    }
    if (c->currentIndex() != v.selection) c->setCurrentIndex(v.selection);
}

// What the user did to a scroll bar, in the old codes. The bar itself goes
// back to where the program has it: only the program moves it, except for
// the thumb while it is dragged.
void scrollAction(QScrollBar* s, HWND hwnd, int action) {
    WPARAM code = SB_ENDSCROLL;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove:
        controlScrolled(hwnd, SB_THUMBTRACK, s->sliderPosition());
        return;
    default: return;
    }
    controlScrolled(hwnd, code, s->value());
    s->setSliderPosition(s->value());
}

bool isButton(WindowKind k) {
    return k == WindowKind::PushButton || k == WindowKind::DefPushButton || k == WindowKind::RadioButton ||
           k == WindowKind::CheckBox;
}

Qt::CursorShape shapeOf(StandardCursor cursor) {
    return cursor == StandardCursor::Wait    ? Qt::WaitCursor
           : cursor == StandardCursor::Cross ? Qt::CrossCursor
                                             : Qt::ArrowCursor;
}

// Rows arrive far faster than a screen shows them: hand them on in batches.
constexpr qint64 kFrameMs = 15;
// How long a window just shown may take the window system to map.
constexpr int kMapWaitMs = 500;

qint64 presentInterval() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal hz = screen ? screen->refreshRate() : 0;
    return hz > 0 ? std::max<qint64>(kFrameMs, static_cast<qint64>(std::ceil(1000 / hz))) : kFrameMs;
}

}  // namespace

// Keys and focus of the views and native controls. The core's focus is the
// truth: keys go to it, except what an edit box types or moves its caret
// with; a click that focuses a native control moves the core's focus there;
// any other focus change Qt makes by itself is turned back to the core's.
class QtBackend::InputRouter : public QObject {
public:
    explicit InputRouter(QtBackend& backend) : backend_(backend) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return key(watched, static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
            focusIn(watched, static_cast<QFocusEvent*>(event)->reason());
            return false;
        default:
            return false;
        }
    }

private:
    bool key(QObject* watched, QKeyEvent* e) {
        if (qobject_cast<QLineEdit*>(watched) && !(e->modifiers() & Qt::AltModifier)) {
            int k = e->key();
            if (k != Qt::Key_Tab && k != Qt::Key_Backtab && k != Qt::Key_Return && k != Qt::Key_Enter &&
                k != Qt::Key_Escape)
                return false;
        }
        TopLevelWidget* top = backend_.topLevelFor(hwndOf(watched));
        return top && routeKey(top->hwnd(), e);
    }

    void focusIn(QObject* watched, Qt::FocusReason reason) {
        if (backend_.syncingFocus_) return;
        HWND h = hwndOf(watched);
        if (reason == Qt::MouseFocusReason && backend_.controls_.count(h)) {
            controlFocused(h);
            return;
        }
        HWND focus = GetFocus();
        if (focus && backend_.topLevelFor(focus) == backend_.topLevelFor(h)) backend_.focusChanged(focus);
    }

    QtBackend& backend_;
};

// Ends a wait from another thread: an event posted to it makes Qt's loop
// return (posting is thread-safe). One event waits at a time; more would
// only be more of the same news.
class QtBackend::Waker : public QObject {
public:
    void post() {
        if (!pending_.exchange(true)) QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        pending_ = false;
        return true;
    }

private:
    std::atomic<bool> pending_{false};
};

QtBackend::QtBackend() : router_(std::make_unique<InputRouter>(*this)), waker_(std::make_unique<Waker>()) {
    sinceFlush_.start();
}

void QtBackend::wake() { waker_->post(); }

void QtBackend::watch(QWidget* widget, HWND hwnd) {
    widget->setProperty("stratileHwnd", static_cast<uint>(hwnd));
    widget->installEventFilter(router_.get());
}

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

void QtBackend::flushWindow(HWND hwnd, TopLevelWidget* widget) {
    RECT d = takeDirtyRect(hwnd);
    if (IsRectEmpty(&d)) return;
    widget->view()->update(QRect(d.left, d.top, d.right - d.left, d.bottom - d.top));
}

void QtBackend::flush() {
    for (auto& [h, widget] : topLevels_) flushWindow(h, widget);
    sinceFlush_.restart();
}

void QtBackend::pump() {
    if (sinceFlush_.elapsed() >= kFrameMs) flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtBackend::wait() {
    flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtBackend::waitFor(DWORD milliseconds) {
    // What was drawn reaches the screen before the sleep, but not more often
    // than a frame: short sleeps come far more often.
    if (sinceFlush_.elapsed() >= kFrameMs) flush();
    // The timer's event ends the wait if nothing else does first.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(static_cast<int>(std::min<DWORD>(milliseconds, INT_MAX)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtBackend::present(HWND hwnd) {
    auto t = topLevels_.find(hwnd);
    if (t == topLevels_.end() || !t->second->isVisible()) return;
    // At most one picture a frame, and no more often than the display
    // refreshes, however often the program asks.
    QElapsedTimer& since = sincePresent_[hwnd];
    if (since.isValid() && since.elapsed() < presentInterval()) return;
    since.start();
    TopLevelWidget* widget = t->second;
    if (!widget->testAttribute(Qt::WA_Mapped)) {
        // A window shown a moment ago reaches the screen only once the window
        // system has mapped and exposed it, which arrives as events. Take
        // those (never input: the program is not in its loop); the first time
        // after a show wait for them a little, so that what the program drew
        // is on the screen before whatever it does next (a message box, a
        // long export). Later, a window that is not mapped (minimised) is
        // tried again next frame.
        QElapsedTimer waited;
        waited.start();
        const bool justShown = awaitingMap_.erase(hwnd) != 0;
        do {
            QTimer deadline;
            deadline.setSingleShot(true);
            deadline.start(kMapWaitMs);
            QCoreApplication::processEvents(justShown ? QEventLoop::ExcludeUserInputEvents |
                                                            QEventLoop::WaitForMoreEvents
                                                      : QEventLoop::ExcludeUserInputEvents);
        } while (justShown && !widget->testAttribute(Qt::WA_Mapped) && waited.elapsed() < kMapWaitMs);
        if (!widget->testAttribute(Qt::WA_Mapped)) return;
    }
    RECT d = takeDirtyRect(hwnd);
    if (IsRectEmpty(&d)) return;
    widget->view()->repaint(QRect(d.left, d.top, d.right - d.left, d.bottom - d.top));
}

QWidget* QtBackend::widgetFor(HWND hwnd) const {
    auto t = topLevels_.find(hwnd);
    if (t != topLevels_.end()) return t->second;
    auto c = controls_.find(hwnd);
    return c != controls_.end() ? c->second.data() : nullptr;
}

TopLevelWidget* QtBackend::topLevelFor(HWND hwnd) const {
    for (HWND h = hwnd; h;) {
        auto t = topLevels_.find(h);
        if (t != topLevels_.end()) return t->second;
        WindowView v;
        if (!viewWindow(h, &v) || !v.parent) return nullptr;
        h = v.parent;
    }
    return nullptr;
}

void QtBackend::windowCreated(HWND hwnd) {
    WindowView v;
    if (!viewWindow(hwnd, &v)) return;
    if (v.style & WS_CHILD) {
        createControl(hwnd, v);
        return;
    }
    TopLevelWidget* owner = v.owner ? topLevelFor(v.owner) : nullptr;
    auto* widget = new TopLevelWidget(v, owner);
    widget->setWindowTitle(fromAnsi(v.text));
    if (v.icon) widget->setWindowIcon(iconFor(v.icon));
    // The cursor is one for all windows: a new one shows it too (the
    // hourglass over a progress window opened during a long operation).
    widget->view()->setCursor(shapeOf(static_cast<StandardCursor>(GetCursor())));
    if (owner) {
        // A dialog keeps its owner's input while it is up; any other owned
        // window lives beside its owner.
        if (v.kind == WindowKind::Dialog) widget->setWindowModality(Qt::WindowModal);
        widget->move(v.rect.left, v.rect.top);
    }
    topLevels_[hwnd] = widget;
    watch(widget->view(), hwnd);
    createControlsBelow(hwnd);
}

void QtBackend::createControlsBelow(HWND hwnd) {
    for (HWND child : childWindows(hwnd)) {
        WindowView v;
        if (viewWindow(child, &v) && !controls_.count(child)) createControl(child, v);
        createControlsBelow(child);
    }
}

void QtBackend::createControl(HWND hwnd, const WindowView& v) {
    TopLevelWidget* top = topLevelFor(v.parent);
    if (!top) return;
    QWidget* widget = nullptr;
    QString text = fromAnsi(v.text);
    switch (v.kind) {
    case WindowKind::PushButton:
    case WindowKind::DefPushButton: {
        auto* b = new QPushButton(top->view());
        setButtonText(b, text);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, [hwnd] { controlClicked(hwnd); });
        widget = b;
        break;
    }
    case WindowKind::RadioButton: {
        auto* b = new RadioButton(top->view());
        setButtonText(b, text);
        b->setAutoExclusive(false);
        QObject::connect(b, &QAbstractButton::clicked, b, [hwnd] { controlClicked(hwnd); });
        widget = b;
        break;
    }
    case WindowKind::CheckBox: {
        auto* b = new CheckBox(top->view());
        setButtonText(b, text);
        QObject::connect(b, &QAbstractButton::clicked, b, [hwnd] { controlClicked(hwnd); });
        widget = b;
        break;
    }
    case WindowKind::ComboBox: {
        auto* c = new QComboBox(top->view());
        QObject::connect(c, &QComboBox::activated, c, [hwnd](int index) { controlSelected(hwnd, index); });
        widget = c;
        break;
    }
    case WindowKind::ScrollBar: {
        auto* s = new QScrollBar((v.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, top->view());
        QObject::connect(s, &QAbstractSlider::actionTriggered, s, [s, hwnd](int action) { scrollAction(s, hwnd, action); });
        QObject::connect(s, &QAbstractSlider::sliderReleased, s,
                         [s, hwnd] { controlScrolled(hwnd, SB_THUMBPOSITION, s->sliderPosition()); });
        widget = s;
        break;
    }
    case WindowKind::Edit: {
        auto* e = new EditBox(text, top->view(), (v.style & ES_AUTOHSCROLL) != 0);
        if (!e->scrolls()) e->setCursorPosition(0);
        QObject::connect(e, &QLineEdit::textEdited, e,
                         [hwnd](const QString& t) { controlTextEdited(hwnd, toAnsi(t).c_str()); });
        widget = e;
        break;
    }
    default:
        return;  // the core draws the rest on the surface
    }
    widget->setFont(QApplication::font());
    controls_[hwnd] = widget;
    watch(widget, hwnd);
    widget->setGeometry(v.rect.left, v.rect.top, v.rect.right - v.rect.left, v.rect.bottom - v.rect.top);
    syncControl(hwnd, v);
    widget->setVisible(v.visible);
}

void QtBackend::windowDestroyed(HWND hwnd) {
    sincePresent_.erase(hwnd);
    awaitingMap_.erase(hwnd);
    auto t = topLevels_.find(hwnd);
    if (t != topLevels_.end()) {
        // Destroyed now, not later: the program's own loop never returns to
        // Qt's, where a deferred deletion would happen.
        TopLevelWidget* widget = t->second;
        topLevels_.erase(t);
        widget->hide();
        delete widget;
        return;
    }
    auto c = controls_.find(hwnd);
    if (c != controls_.end()) {
        delete c->second.data();
        controls_.erase(c);
    }
    pushedShown_.erase(hwnd);
}

void QtBackend::windowShown(HWND hwnd, bool visible) {
    auto t = topLevels_.find(hwnd);
    if (t == topLevels_.end()) return;
    if (visible) {
        if (!t->second->isVisible()) awaitingMap_.insert(hwnd);
        t->second->show();
        t->second->raise();
        t->second->activateWindow();
    } else {
        t->second->hide();
    }
}

void QtBackend::windowMoved(HWND hwnd) {
    WindowView v;
    if (!viewWindow(hwnd, &v)) return;
    auto t = topLevels_.find(hwnd);
    if (t != topLevels_.end()) {
        t->second->fitClient(v.client);
        return;
    }
    if (QWidget* widget = widgetFor(hwnd))
        widget->setGeometry(v.rect.left, v.rect.top, v.rect.right - v.rect.left, v.rect.bottom - v.rect.top);
}

void QtBackend::textChanged(HWND hwnd) {
    WindowView v;
    QWidget* widget = widgetFor(hwnd);
    if (!widget || !viewWindow(hwnd, &v)) return;
    if (topLevels_.count(hwnd)) {
        widget->setWindowTitle(fromAnsi(v.text));
    } else if (auto* e = dynamic_cast<EditBox*>(widget)) {
        if (e->text() != fromAnsi(v.text)) {
            e->setText(fromAnsi(v.text));
            // A box that does not scroll shows the text's beginning.
            if (!e->scrolls()) e->setCursorPosition(0);
        }
    } else if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
        setButtonText(b, fromAnsi(v.text));
    }
}

void QtBackend::syncControl(HWND hwnd, const WindowView& v) {
    QWidget* widget = widgetFor(hwnd);
    if (!widget) return;
    widget->setEnabled(v.enabled);
    if (auto* b = qobject_cast<QPushButton*>(widget)) b->setDefault(v.kind == WindowKind::DefPushButton);
    if (auto* b = qobject_cast<QAbstractButton*>(widget); b && isButton(v.kind)) {
        bool checkable = v.kind == WindowKind::RadioButton || v.kind == WindowKind::CheckBox;
        if (b->isCheckable() != checkable) b->setCheckable(checkable);
        if (checkable) b->setChecked(v.check != 0);
        // Only a change of the core's pushed state touches the look, so that
        // a mouse press in progress is left alone.
        bool& shown = pushedShown_[hwnd];
        if (shown != v.pushed) {
            shown = v.pushed;
            b->setDown(v.pushed);
        }
    }
    if (auto* e = qobject_cast<QLineEdit*>(widget)) e->setMaxLength(v.textLimit > 0 ? v.textLimit : 32767);
    if (auto* c = qobject_cast<QComboBox*>(widget)) showList(c, v);
    if (auto* s = qobject_cast<QScrollBar*>(widget)) {
        const QSignalBlocker quiet(s);
        s->setRange(v.scrollMin, v.scrollMax);
        // While the user drags, the thumb stays under the mouse.
        if (!s->isSliderDown()) s->setValue(v.scrollPos);
    }
}

void QtBackend::stateChanged(HWND hwnd) {
    // A top-level disabled by a modal dialog keeps drawing; only input stops.
    if (topLevels_.count(hwnd)) return;
    WindowView v;
    QWidget* widget = widgetFor(hwnd);
    if (!widget || !viewWindow(hwnd, &v)) return;
    syncControl(hwnd, v);
    widget->setVisible(v.visible);
}

QWidget* QtBackend::focusWidgetFor(HWND hwnd) const {
    auto c = controls_.find(hwnd);
    if (c != controls_.end()) return c->second.data();
    // A top-level window, or a control the core draws: its surface takes the keys.
    TopLevelWidget* top = topLevelFor(hwnd);
    return top ? top->view() : nullptr;
}

void QtBackend::focusChanged(HWND hwnd) {
    QWidget* widget = focusWidgetFor(hwnd);
    if (!widget || widget->hasFocus()) return;
    syncingFocus_ = true;
    // As if by Tab: Qt then marks the focus, as dialogs always did, and an
    // edit box offers its whole text for replacing.
    widget->setFocus(Qt::TabFocusReason);
    // Also while the window is not yet active, when Qt would not mark it, nor
    // select the text: it comes in then for another reason.
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
    syncingFocus_ = false;
}

void QtBackend::menuChanged(HMENU) {
    for (auto& [h, widget] : topLevels_) widget->syncMenuChecks();
}

void QtBackend::cursorChanged(StandardCursor cursor) {
    for (auto& [h, widget] : topLevels_) widget->view()->setCursor(shapeOf(cursor));
    // The hourglass is the whole program's, set while it is busy outside its
    // loop: it shows over every window at once (new ones too), without waiting
    // for the toolkit to learn which window the mouse is over.
    const bool busy = cursor == StandardCursor::Wait;
    if (busy && !waitCursorShown_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (!busy && waitCursorShown_) QGuiApplication::restoreOverrideCursor();
    waitCursorShown_ = busy;
}

void QtBackend::activateWindow(HWND hwnd) {
    auto t = topLevels_.find(hwnd);
    QWidget* target = t == topLevels_.end() ? nullptr : t->second;
    // A disabled window's modal is a message box or file dialog of ours.
    if (!IsWindowEnabled(hwnd)) target = QApplication::activeModalWidget();
    if (!target || !target->isVisible()) return;
    target->raise();
    target->activateWindow();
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
    QMessageBox box(icon, fromAnsi(caption), fromAnsi(text),
                    okCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok, topLevelFor(owner));
    flush();
    // A question is answered with the usual pointer, also when it comes while busy.
    if (waitCursorShown_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
    if (waitCursorShown_) QGuiApplication::restoreOverrideCursor();
    return answer;
}

void QtBackend::beep(UINT) { QApplication::beep(); }

bool QtBackend::setClipboardImage(int width, int height, const std::vector<COLORREF>& pixels) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return false;
    // 0x00BBGGRR is the bytes red, green, blue and one unused in memory.
    const QImage view(reinterpret_cast<const uchar*>(pixels.data()), width, height,
                      static_cast<qsizetype>(width) * 4, QImage::Format_RGBX8888);
    clipboard->setImage(view.convertToFormat(QImage::Format_RGB32));
    return true;
}

}  // namespace plat::qt
