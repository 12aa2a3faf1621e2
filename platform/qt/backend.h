// The Qt backend: shows core windows as Qt widgets and feeds Qt's input back
// into the core's queue.
#pragma once

#include <map>

#include <QPointer>
#include <QWidget>

#include "platform/core/backend.h"

namespace plat::qt {

class TopLevelWidget;
class HelpViewer;

class QtBackend : public Backend {
public:
    QtBackend();
    ~QtBackend() override;

    void pump() override;
    void wait() override;
    SIZE screenSize() override;

    void windowCreated(HWND hwnd) override;
    void windowDestroyed(HWND hwnd) override;
    void windowShown(HWND hwnd, bool visible) override;
    void windowMoved(HWND hwnd) override;
    void textChanged(HWND hwnd) override;
    void stateChanged(HWND hwnd) override;
    void focusChanged(HWND hwnd) override;
    void menuChanged(HMENU menu) override;
    void cursorChanged(HCURSOR cursor) override;
    int messageBox(HWND owner, const char* text, const char* caption, UINT flags) override;
    void beep(UINT kind) override;
    bool showHelp(HWND owner, const char* windowName, const char* title, const char* html) override;

    // The widget showing a top-level window, or the native widget of a control.
    QWidget* widgetFor(HWND hwnd) const;
    TopLevelWidget* topLevelFor(HWND hwnd) const;

private:
    void flushSurfaces();
    void createControl(HWND hwnd);
    void syncControl(HWND hwnd);

    std::map<HWND, TopLevelWidget*> topLevels_;
    std::map<HWND, QPointer<QWidget>> controls_;
    std::map<std::string, QPointer<QWidget>> helpWindows_;
};

}  // namespace plat::qt
