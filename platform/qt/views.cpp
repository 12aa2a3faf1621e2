#include "platform/qt/views.h"

#include <algorithm>

#include <QActionGroup>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/core/input.h"
#include "platform/qt/text.h"
#include "platform/resource.h"

namespace plat::qt {

namespace {
// Only checked items show a check indicator, as on the classic menus.
void showCheck(QAction* a, bool checked) {
    a->setCheckable(checked);
    a->setChecked(checked);
}
}  // namespace

WPARAM virtualKey(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    default:
        if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
            return static_cast<WPARAM>(key);
        return 0;
    }
}

SurfaceView::SurfaceView(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Qt asks once the mouse has rested the usual time; the tip goes when the
// mouse leaves the part it is for.
bool SurfaceView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    std::string text;
    RECT area;
    if (toolTipAt(hwnd_, help->pos().x(), help->pos().y(), &text, &area))
        QToolTip::showText(help->globalPos(), fromAnsi(text), this,
                           QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
    else
        QToolTip::hideText();
    return true;
}

void SurfaceView::paintEvent(QPaintEvent* event) {
    const Surface* surface = windowSurface(hwnd_);
    if (!surface) return;
    const Surface& s = *surface;
    QPainter p(this);
    QRect r = event->rect().intersected(QRect(0, 0, s.width, s.height));
    if (!r.isEmpty()) {
        // Our pixels are 0x00BBGGRR: in memory the bytes red, green, blue and
        // one unused, which Qt draws as it stands. No copy is made.
        const QImage frame(reinterpret_cast<const uchar*>(s.pixels.data()), s.width, s.height,
                           static_cast<qsizetype>(s.width) * 4, QImage::Format_RGBX8888);
        p.drawImage(r.topLeft(), frame, r);
    }
    QRegion outside = QRegion(event->rect()).subtracted(QRegion(0, 0, s.width, s.height));
    for (const QRect& part : outside) p.fillRect(part, Qt::white);
}

void SurfaceView::resizeEvent(QResizeEvent*) {
    WindowView v;
    if (viewWindow(hwnd_, &v) && (v.client.cx != width() || v.client.cy != height()))
        clientResized(hwnd_, width(), height());
}

void SurfaceView::mouseMoveEvent(QMouseEvent* e) {
    mouseInput(hwnd_, MouseEvent::Move, e->position().toPoint().x(), e->position().toPoint().y());
}

void SurfaceView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        mouseInput(hwnd_, MouseEvent::LeftDown, e->position().toPoint().x(), e->position().toPoint().y());
}

void SurfaceView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        mouseInput(hwnd_, MouseEvent::LeftUp, e->position().toPoint().x(), e->position().toPoint().y());
}

void SurfaceView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        mouseInput(hwnd_, MouseEvent::LeftDoubleClick, e->position().toPoint().x(), e->position().toPoint().y());
}

unsigned keyModifiers(const QKeyEvent* e) {
    unsigned m = 0;
    if (e->modifiers() & Qt::ShiftModifier || e->key() == Qt::Key_Backtab) m |= KeyShift;
    if (e->modifiers() & Qt::ControlModifier) m |= KeyControl;
    if (e->modifiers() & Qt::AltModifier) m |= KeyAlt;
    return m;
}

bool routeKey(HWND topLevel, QKeyEvent* e) {
    WPARAM vk = virtualKey(e->key());
    if (!vk) return false;
    // A held key repeats its press only, as the old keyboard did.
    if (e->type() == QEvent::KeyRelease && e->isAutoRepeat()) return true;
    keyInput(topLevel, e->type() == QEvent::KeyPress, vk, keyModifiers(e));
    return true;
}

void SurfaceView::keyPressEvent(QKeyEvent* e) {
    if (!routeKey(hwnd_, e)) QWidget::keyPressEvent(e);
}

void SurfaceView::keyReleaseEvent(QKeyEvent* e) {
    if (!routeKey(hwnd_, e)) QWidget::keyReleaseEvent(e);
}

bool SurfaceView::focusNextPrevChild(bool) {
    // Tab belongs to the core's dialog handling, not to Qt's focus chain.
    return false;
}

namespace {

bool captionless(const WindowView& v) { return (v.style & WS_POPUP) && (v.style & WS_CAPTION) != WS_CAPTION; }

Qt::WindowFlags flagsFor(const WindowView& v, bool owned) {
    // An owned window that is no dialog (a tool window beside the main one)
    // is a window of its own kind: resizable, with its own buttons.
    Qt::WindowFlags f = (v.kind == WindowKind::Dialog || (owned && (v.style & WS_POPUP))) ? Qt::Dialog : Qt::Window;
    // Window managers differ in what they give a window without a title bar;
    // such a window is left undecorated and draws its own frame.
    if (captionless(v)) return f | Qt::FramelessWindowHint;
    // Only what the style asks for: a caption, and the system menu with its
    // buttons only where the style has them.
    f |= Qt::CustomizeWindowHint;
    if ((v.style & WS_CAPTION) == WS_CAPTION || !(v.style & WS_POPUP)) f |= Qt::WindowTitleHint;
    if (v.style & WS_SYSMENU) {
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (v.style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
        if (v.style & WS_MAXIMIZEBOX) f |= Qt::WindowMaximizeButtonHint;
    }
    return f;
}

}  // namespace

TopLevelWidget::TopLevelWidget(const WindowView& v, QWidget* owner)
    : QWidget(owner, flagsFor(v, owner != nullptr)), hwnd_(v.handle), sizable_((v.style & WS_THICKFRAME) != 0) {
    // The core's frame: what its window rectangle has around the client.
    if (captionless(v) && !v.menu) ownFrame_ = std::max(0, (v.rect.right - v.rect.left - v.client.cx) / 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(ownFrame_, ownFrame_, ownFrame_, ownFrame_);
    layout->setSpacing(0);
    if (v.menu) {
        menuBar_ = new QMenuBar(this);
        layout->setMenuBar(menuBar_);
        buildMenu(v.menu);
    }
    view_ = new SurfaceView(v.handle, this);
    layout->addWidget(view_);
    fitClient(v.client);
    if (!sizable_) layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TopLevelWidget::fitClient(SIZE client) {
    if (sizable_) {
        view_->setMinimumSize(0, 0);
        // The height the layout gives the bar at this width, which some styles make more than its hint.
        int menuHeight = menuBar_ ? menuBar_->heightForWidth(client.cx) : 0;
        if (menuHeight < 0) menuHeight = menuBar_->sizeHint().height();
        resize(client.cx, client.cy + menuHeight);
    } else {
        view_->setFixedSize(client.cx, client.cy);
    }
}

void TopLevelWidget::buildMenu(HMENU menu) {
    menu_ = menu;
    actions_.clear();
    menuBar_->clear();
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        if (!(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_POPUP)) continue;
        char text[128];
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        addItems(menuBar_->addMenu(fromAnsi(text)), GetSubMenu(menu, i));
    }
}

void TopLevelWidget::addItems(QMenu* into, HMENU menu) {
    // Radio items of one pop-up show their check as a dot, one of a group.
    QActionGroup* radio = nullptr;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        char text[128];
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            into->addSeparator();
        } else if (state & MF_POPUP) {
            addItems(into->addMenu(fromAnsi(text)), GetSubMenu(menu, i));
        } else {
            QAction* a = into->addAction(fromAnsi(text));
            std::string keys = menuShortcut(menu, i);
            if (!keys.empty()) a->setShortcut(QKeySequence(fromAnsi(keys)));
            if (state & MFT_RADIOCHECK) {
                if (!radio) radio = new QActionGroup(into);
                radio->addAction(a);
            }
            showCheck(a, state & MF_CHECKED);
            a->setEnabled(!(state & MF_GRAYED));
            UINT id = GetMenuItemID(menu, i);
            HWND h = hwnd_;
            connect(a, &QAction::triggered, this, [this, a, id, h] {
                // The core owns the check mark; the click only sends the command.
                showCheck(a, GetMenuState(menu_, id, MF_BYCOMMAND) & MF_CHECKED);
                menuCommand(h, id);
            });
            actions_[id] = a;
        }
    }
}

void TopLevelWidget::syncMenuChecks() {
    for (auto& [id, action] : actions_) {
        UINT state = GetMenuState(menu_, id, MF_BYCOMMAND);
        if (state == 0xFFFFFFFFu) continue;
        showCheck(action, state & MF_CHECKED);
        action->setEnabled(!(state & MF_GRAYED));
    }
}

// A dialog frame as the classic screens drew it: frame lines outside and
// inside, the caption colour between; a plain border is one frame line.
void TopLevelWidget::paintEvent(QPaintEvent*) {
    if (ownFrame_ <= 0) return;
    auto colour = [](int index) {
        COLORREF c = GetSysColor(index);
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    QPainter p(this);
    QRect r = rect();
    for (int ring = 0; ring < ownFrame_; ++ring) {
        bool line = ring == 0 || ring == ownFrame_ - 1;
        p.setPen(colour(line ? COLOR_WINDOWFRAME : COLOR_ACTIVECAPTION));
        p.drawRect(r.adjusted(ring, ring, -ring - 1, -ring - 1));
    }
}

void TopLevelWidget::closeEvent(QCloseEvent* event) {
    event->ignore();
    closeRequested(hwnd_);
}

void TopLevelWidget::changeEvent(QEvent* event) {
    // The core passes the activation of a window under a modal one on.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) windowActivated(hwnd_);
    QWidget::changeEvent(event);
}

void TopLevelWidget::moveEvent(QMoveEvent*) {
    // The window manager places windows; the core follows, so that dialogs
    // open where their templates say, relative to their owner.
    QPoint client = view_->mapToGlobal(QPoint(0, 0));
    clientMoved(hwnd_, client.x(), client.y());
}

void TopLevelWidget::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::NoModifier && menuBar_) {
        selectMenuBar();
        return;
    }
    if (!routeKey(hwnd_, e)) QWidget::keyPressEvent(e);
}

// F10 does what Alt pressed and released alone does, which the bar handles
// itself when the style asks for it: the bar's first title is selected, and
// the arrows, Enter and the underlined letters go on from there.
void TopLevelWidget::selectMenuBar() {
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(this, &alt);
    QKeyEvent released(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &released);
}

void TopLevelWidget::keyReleaseEvent(QKeyEvent* e) {
    if (!routeKey(hwnd_, e)) QWidget::keyReleaseEvent(e);
}

bool TopLevelWidget::focusNextPrevChild(bool) { return false; }

}  // namespace plat::qt
