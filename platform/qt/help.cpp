// The help viewer: one window per help window name, each with the topics
// visited in it to go back through, as help viewers have.
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <vector>

#include "platform/qt/backend.h"
#include "platform/qt/text.h"
#include "platform/qt/views.h"

namespace plat::qt {

namespace {

class HelpWindow : public QWidget {
public:
    HelpWindow() : QWidget(nullptr, Qt::Window) {
        setObjectName("helpWindow");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(4, 4, 4, 4);
        back_ = new QPushButton("&Back", this);
        back_->setObjectName("helpBack");
        back_->setFocusPolicy(Qt::TabFocus);
        bar->addWidget(back_);
        bar->addStretch();
        layout->addLayout(bar);
        browser_ = new QTextBrowser(this);
        browser_->setObjectName("helpText");
        // Links are followed here, so that every topic visited is remembered.
        browser_->setOpenLinks(false);
        layout->addWidget(browser_);
        connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { visit(url.fragment()); });
        connect(back_, &QPushButton::clicked, this, [this] { goBack(); });
        auto* altLeft = new QShortcut(QKeySequence(Qt::AltModifier | Qt::Key_Left), this);
        connect(altLeft, &QShortcut::activated, this, [this] { goBack(); });
        showBack();
    }

    // A topic asked for by the program: the start of a page.
    void showPage(const QString& html) {
        if (!history_.empty() && history_.back().html == html && history_.back().anchor.isEmpty()) {
            browser_->verticalScrollBar()->setValue(0);
            return;
        }
        arrive({html, QString(), 0});
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Escape closes a help window, as it does any viewer.
        if (e->key() == Qt::Key_Escape) close();
        else QWidget::keyPressEvent(e);
    }
    // Closed, the window starts afresh when help is asked for again.
    void closeEvent(QCloseEvent* e) override {
        history_.clear();
        showBack();
        QWidget::closeEvent(e);
    }

private:
    struct Visit {
        QString html;
        QString anchor;   // the topic's name; empty for the page's start
        int scroll = 0;   // where the page stood when it was left
    };

    void visit(const QString& anchor) {
        if (anchor.isEmpty() || history_.empty()) return;
        arrive({history_.back().html, anchor, 0});
    }

    void arrive(Visit next) {
        if (!history_.empty()) history_.back().scroll = browser_->verticalScrollBar()->value();
        history_.push_back(std::move(next));
        showVisit(history_.back(), false);
    }

    void goBack() {
        if (history_.size() < 2) return;
        history_.pop_back();
        showVisit(history_.back(), true);
    }

    void showVisit(const Visit& v, bool returning) {
        if (v.html != pageHtml_) {
            browser_->setHtml(v.html);
            pageHtml_ = v.html;
        }
        if (returning) browser_->verticalScrollBar()->setValue(v.scroll);
        else if (v.anchor.isEmpty()) browser_->verticalScrollBar()->setValue(0);
        else browser_->scrollToAnchor(v.anchor);
        showBack();
    }

    void showBack() { back_->setEnabled(history_.size() > 1); }

    QPushButton* back_;
    QTextBrowser* browser_;
    std::vector<Visit> history_;
    QString pageHtml_;  // the page the browser holds
};

}  // namespace

bool QtBackend::showHelp(HWND owner, const char* windowName, const char* title, const char* html) {
    std::string key = windowName ? windowName : "";
    QPointer<QWidget>& window = helpWindows_[key];
    TopLevelWidget* top = topLevelFor(owner);
    if (!window) {
        window = new HelpWindow;
        bool secondary = !key.empty();
        window->resize(secondary ? 420 : 560, secondary ? 220 : 480);
        if (top) window->move(top->geometry().topLeft() + QPoint(40, 40));
    }
    window->setWindowIcon(top ? top->windowIcon() : QApplication::windowIcon());
    window->setWindowTitle(key.empty() ? QString("STRATILE Help") : fromAnsi(title));
    static_cast<HelpWindow*>(window.data())->showPage(fromAnsi(html));
    window->show();
    window->raise();
    return true;
}

}  // namespace plat::qt
