// The Qt widgets that show core windows: a top-level frame with an optional
// menu bar, and the view that shows the window's surface and takes its input.
#pragma once

#include <map>

#include <QAction>
#include <QKeyEvent>
#include <QImage>
#include <QMenuBar>
#include <QWidget>

#include "platform/core/backend.h"
#include "platform/win16.h"

namespace plat::qt {

class SurfaceView : public QWidget {
    Q_OBJECT
public:
    SurfaceView(HWND hwnd, QWidget* parent);
    HWND hwnd() const { return hwnd_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    HWND hwnd_;
};

class TopLevelWidget : public QWidget {
    Q_OBJECT
public:
    TopLevelWidget(const WindowView& view, QWidget* owner);
    HWND hwnd() const { return hwnd_; }
    SurfaceView* view() const { return view_; }
    QMenuBar* menuBar() const { return menuBar_; }
    void buildMenu(HMENU menu);
    void syncMenuChecks();
    // Gives the view the core's client size.
    void fitClient(SIZE client);
    // Selects the menu bar's first title, as F10 and Alt alone do.
    void selectMenuBar();

    // Pixels of the frame drawn around the client by the widget itself (a
    // pop-up without a caption, which the window manager leaves bare).
    int ownFrame() const { return ownFrame_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void addItems(QMenu* into, HMENU menu);
    HWND hwnd_;
    bool sizable_;
    int ownFrame_ = 0;
    SurfaceView* view_;
    QMenuBar* menuBar_ = nullptr;
    HMENU menu_ = 0;
    std::map<UINT, QAction*> actions_;
};

// The virtual-key code of a Qt key, 0 when the program has no use for it.
WPARAM virtualKey(int qtKey);
// KeyShift, KeyControl, KeyAlt of a key event.
unsigned keyModifiers(const QKeyEvent* event);
// Hands a key press or release to the core's focus in the top-level window;
// false for a key the program has no use for.
bool routeKey(HWND topLevel, QKeyEvent* event);

}  // namespace plat::qt
