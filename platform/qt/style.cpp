#include "platform/qt/style.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "platform/win16.h"

namespace plat::qt {

namespace {

// Push buttons of the time carried words only, never an icon of the desktop's theme.
class ClassicStyle : public QProxyStyle {
public:
    explicit ClassicStyle(QStyle* base) : QProxyStyle(base) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // Edit boxes have the one-pixel frame of the classic dialogs: a sunken
    // edge lights its lower and right sides in white, lost on a white dialog.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameLineEdit) return QProxyStyle::drawPrimitive(element, option, painter, widget);
        painter->save();
        painter->setPen(option->palette.color(QPalette::Shadow));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    // A menu title chosen by the keyboard (F10, Alt) or open shows in the
    // highlight colours, like the items of its menu; hovering alone does not.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const auto* bar = qobject_cast<const QMenuBar*>(widget);
        if (element == CE_MenuBarItem && item && bar && (item->state & State_Selected) &&
            ((item->state & State_Sunken) || bar->hasFocus())) {
            QStyleOptionMenuItem chosen = *item;
            chosen.state &= ~(State_Selected | State_Sunken);
            chosen.palette.setColor(QPalette::Button, item->palette.color(QPalette::Highlight));
            chosen.palette.setColor(QPalette::ButtonText, item->palette.color(QPalette::HighlightedText));
            QProxyStyle::drawControl(element, &chosen, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

QColor system(int index) {
    COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Dialogs, menus and edit boxes on the window colour, buttons in the
// button face with their highlight and shadow, the selection in the
// highlight colour: the platform's classic scheme.
QPalette classicPalette() {
    QPalette p;
    auto set = [&p](QPalette::ColorRole role, const QColor& colour) { p.setColor(role, colour); };
    set(QPalette::Window, system(COLOR_WINDOW));
    set(QPalette::WindowText, system(COLOR_WINDOWTEXT));
    set(QPalette::Base, system(COLOR_WINDOW));
    set(QPalette::AlternateBase, system(COLOR_BTNFACE));
    set(QPalette::Text, system(COLOR_WINDOWTEXT));
    set(QPalette::Button, system(COLOR_BTNFACE));
    set(QPalette::ButtonText, system(COLOR_BTNTEXT));
    set(QPalette::Light, system(COLOR_BTNHIGHLIGHT));
    set(QPalette::Midlight, system(COLOR_BTNFACE));
    set(QPalette::Mid, system(COLOR_BTNSHADOW));
    set(QPalette::Dark, system(COLOR_BTNSHADOW));
    set(QPalette::Shadow, system(COLOR_WINDOWFRAME));
    set(QPalette::Highlight, system(COLOR_HIGHLIGHT));
    set(QPalette::HighlightedText, system(COLOR_HIGHLIGHTTEXT));
    set(QPalette::BrightText, system(COLOR_BTNHIGHLIGHT));
    set(QPalette::Link, QColor(0, 0, 255));
    set(QPalette::LinkVisited, QColor(128, 0, 128));
    set(QPalette::ToolTipBase, QColor(255, 255, 225));
    set(QPalette::ToolTipText, system(COLOR_WINDOWTEXT));
    set(QPalette::PlaceholderText, system(COLOR_GRAYTEXT));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, system(COLOR_GRAYTEXT));
    return p;
}

}  // namespace

void useClassicLook() {
    if (QStyle* windows = QStyleFactory::create("Windows")) QApplication::setStyle(new ClassicStyle(windows));
    // After the style, which brings its own palette.
    QApplication::setPalette(classicPalette());
}

}  // namespace plat::qt
