// A menu item of the Qt menu bar by its text, searched through every submenu.
#pragma once

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace testsupport {

inline QAction* findAction(QWidget* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (a->text() == text) return a;
        if (a->menu())
            if (QAction* inner = findAction(a->menu(), text)) return inner;
    }
    return nullptr;
}

}  // namespace testsupport
