// Combo boxes and scroll bars as Qt shows them, a window that lives beside the
// main one, and posts from other threads waking Qt's wait.
#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTest>

#include "platform/core/input.h"
#include "platform/qt/views.h"
#include "program_fixture.h"

namespace {

LRESULT HolderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class QtControlTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = HolderProc;
        wc.hInstance = appInstance;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "Holder";
        RegisterClass(&wc);
    }
    HWND holder(HWND owner) {
        HWND h = CreateWindow("Holder", "holder", WS_OVERLAPPEDWINDOW, 40, 40, 300, 200, owner, 0, appInstance, nullptr);
        ShowWindow(h, SW_SHOWNORMAL);
        return h;
    }
    template <class W>
    static W* native(HWND control) {
        return qobject_cast<W*>(testsupport::qtBackend()->widgetFor(control));
    }
};

}  // namespace

TEST_F(QtControlTest, AComboBoxShowsTheCoresListAndChoiceAndTellsOfTheUsersChoice) {
    HWND top = holder(0);
    HWND c = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120, 22, top, 5,
                          appInstance, nullptr);
    for (const char* item : {"Any", "Complex", "Uniform"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessage(c, CB_SETCURSEL, 1, 0);
    QComboBox* box = native<QComboBox>(c);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(2), "Uniform");
    EXPECT_EQ(box->currentIndex(), 1);
    // A key pressed on it goes to the core, which moves the choice.
    SetFocus(c);
    QApplication::processEvents();
    QTest::keyClick(box, Qt::Key_Down);
    pump();
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(box->currentIndex(), 2);
    // A choice from the list arrives as the command of the box.
    emit box->activated(0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, top, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(m.wParam, 5);
    EXPECT_EQ(HIWORD(m.lParam), CBN_SELCHANGE);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    DestroyWindow(top);
}

TEST_F(QtControlTest, AScrollBarShowsTheCoresRangeAndStaysWhereTheProgramPutsIt) {
    HWND top = holder(0);
    HWND b = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 280, 0, 16, 150, top, 6, appInstance,
                          nullptr);
    SetScrollRange(b, SB_CTL, 0, 1000, TRUE);
    SetScrollPos(b, SB_CTL, 250, TRUE);
    QScrollBar* bar = native<QScrollBar>(b);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_EQ(bar->maximum(), 1000);
    EXPECT_EQ(bar->value(), 250);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 250);  // the program has not moved it
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, top, WM_VSCROLL, WM_VSCROLL, PM_REMOVE));
    EXPECT_EQ(m.wParam, SB_PAGEDOWN);
    EXPECT_EQ(HIWORD(m.lParam), b);
    bar->setSliderPosition(700);  // as a drag does
    ASSERT_TRUE(PeekMessage(&m, top, WM_VSCROLL, WM_VSCROLL, PM_REMOVE));
    EXPECT_EQ(m.wParam, SB_THUMBTRACK);
    EXPECT_EQ(LOWORD(m.lParam), 700);
    SetScrollPos(b, SB_CTL, 700, TRUE);
    EXPECT_EQ(bar->value(), 700);
    DestroyWindow(top);
}

TEST_F(QtControlTest, AnOwnedWindowThatIsNoDialogLeavesItsOwnerUsable) {
    HWND tool = holder(mainWindow);
    plat::qt::TopLevelWidget* widget = testsupport::qtBackend()->topLevelFor(tool);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->windowModality(), Qt::NonModal);
    EXPECT_EQ(widget->parentWidget(), testsupport::qtBackend()->topLevelFor(mainWindow));  // stays above its owner
    EXPECT_TRUE(widget->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The owner goes on taking commands, and takes its owned window with it when it goes.
    testsupport::qtBackend()->topLevelFor(mainWindow)->close();
    EXPECT_TRUE(pump());
    EXPECT_FALSE(IsWindow(tool));
}

TEST_F(QtControlTest, APostFromAnotherThreadEndsQtsWait) {
    std::thread poster([] { PostMessageFromThread(mainWindow, WM_COMMAND, CM_RUN, 0); });
    // Qt's wait would go on until the watchdog ends the test, were the wake lost.
    MSG m;
    while (!PeekMessage(&m, 0, WM_COMMAND, WM_COMMAND, PM_NOREMOVE)) testsupport::qtBackend()->wait();
    poster.join();
    pump();
    EXPECT_EQ(automaton.runState, Running);
}
