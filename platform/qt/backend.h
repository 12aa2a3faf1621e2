// The Qt backend: shows core windows as Qt widgets and feeds Qt's input back
// into the core's queue. It reads the core only through the views of
// platform/core/backend.h and the public window API.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include "platform/core/backend.h"

namespace plat::qt {

class TopLevelWidget;

class QtBackend : public Backend {
public:
    QtBackend();
    ~QtBackend() override;

    void pump() override;
    void wait() override;
    void waitFor(DWORD milliseconds) override;
    void present(HWND topLevel) override;
    void wake() override;
    SIZE screenSize() override;

    void windowCreated(HWND hwnd) override;
    void windowDestroyed(HWND hwnd) override;
    void windowShown(HWND hwnd, bool visible) override;
    void windowMoved(HWND hwnd) override;
    void textChanged(HWND hwnd) override;
    void stateChanged(HWND hwnd) override;
    void focusChanged(HWND hwnd) override;
    void menuChanged(HMENU menu) override;
    void cursorChanged(StandardCursor cursor) override;
    void activateWindow(HWND hwnd) override;
    int messageBox(HWND owner, const char* text, const char* caption, UINT flags) override;
    bool fileDialog(const FileDialogRequest& request, std::string* path) override;
    void beep(UINT kind) override;
    bool setClipboardImage(int width, int height, const std::vector<COLORREF>& pixels) override;
    bool showHelp(HWND owner, const char* windowName, const char* title, const char* html) override;

    // Hands every changed part of every surface to Qt now.
    void flush();

    // The widget showing a top-level window, or the native widget of a control.
    QWidget* widgetFor(HWND hwnd) const;
    TopLevelWidget* topLevelFor(HWND hwnd) const;
    // The widget that holds Qt's focus while the core's focus is on hwnd.
    QWidget* focusWidgetFor(HWND hwnd) const;

private:
    class InputRouter;
    class Waker;
    void watch(QWidget* widget, HWND hwnd);
    void flushWindow(HWND hwnd, TopLevelWidget* widget);
    void createControl(HWND hwnd, const WindowView& view);
    // Controls made before their top-level window reached Qt (in its WM_CREATE).
    void createControlsBelow(HWND hwnd);
    void syncControl(HWND hwnd, const WindowView& view);

    std::map<HWND, TopLevelWidget*> topLevels_;
    std::map<HWND, QPointer<QWidget>> controls_;
    std::map<std::string, QPointer<QWidget>> helpWindows_;
    QElapsedTimer sinceFlush_;
    std::map<HWND, QElapsedTimer> sincePresent_;
    std::map<HWND, bool> pushedShown_;
    // Shown, and not yet drawn on the screen since.
    std::set<HWND> awaitingMap_;
    std::unique_ptr<InputRouter> router_;
    std::unique_ptr<Waker> waker_;
    bool syncingFocus_ = false;
    bool waitCursorShown_ = false;
};

}  // namespace plat::qt
