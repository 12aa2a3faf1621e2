// Menus from resources and their check marks.
#include "platform/resource.h"
#include "tests/platform/window_fixture.h"

using window_test::WindowTest;

// The item with command 2 sits in a pop-up inside another pop-up, so a by-command lookup has to
// search the whole tree and not only the top level.
TEST_F(WindowTest, CheckMarksAreSetByCommandAnywhereInTheMenu) {
    plat::registerMenu("TESTMENU", {{"&A", 0, MF_POPUP, {{"&One", 1, 0, {}}, {"&Sub", 0, MF_POPUP, {{"&Two", 2, 0, {}}}}}}});
    // The menu is registered as "TESTMENU" and loaded as "testmenu", so names match whatever their
    // case.
    HMENU menu = LoadMenu(1, "testmenu");
    ASSERT_NE(menu, 0);
    // CheckMenuItem returns the state the item had before, so a fresh item reports unchecked and
    // the second call reports the check it removes.
    EXPECT_EQ(CheckMenuItem(menu, 2, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 2, MF_BYCOMMAND | MF_UNCHECKED), static_cast<int>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYCOMMAND), 0u);
    // A command found nowhere in the tree gives -1.
    EXPECT_EQ(CheckMenuItem(menu, 99, MF_CHECKED), -1);
    // What a backend reads to build its menu bar.
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    // The top level holds only the pop-up "&A"; position 0 opens it, and inside it position 0 is
    // "&One" (command 1) and position 1 is "&Sub".
    HMENU a = GetSubMenu(menu, 0);
    ASSERT_NE(a, 0);
    EXPECT_EQ(GetMenuItemID(a, 0), 1u);
    // A pop-up item has no command of its own, so it is read by position, and its state carries
    // MF_POPUP among other bits, hence the mask.
    EXPECT_EQ(GetMenuState(a, 1, MF_BYPOSITION) & MF_POPUP, static_cast<UINT>(MF_POPUP));
    char text[16];
    // The text comes back as registered, ampersand included.
    GetMenuString(a, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Sub");
}

TEST_F(WindowTest, ARadioCheckMarksOneItemOfItsRangeAndClearsTheOthers) {
    // Command 60 is checked but not a radio item; the range used below is 61 to 63, so it serves
    // to show that items outside the range keep their marks.
    plat::registerMenu("RADIOMENU", {{"&A", 0, MF_POPUP,
                                      {{"&Before", 60, MF_CHECKED, {}},
                                       {"&One", 61, MF_CHECKED | MFT_RADIOCHECK, {}},
                                       {"&Two", 62, MFT_RADIOCHECK, {}},
                                       {"&Three", 63, MFT_RADIOCHECK, {}}}}});
    HMENU menu = LoadMenu(1, "RadioMenu");
    ASSERT_NE(menu, 0);
    // Checking 63 clears 61 and 62 but leaves their MFT_RADIOCHECK type bit, so their state drops
    // to that bit alone.
    EXPECT_TRUE(CheckMenuRadioItem(menu, 61, 63, 63, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(menu, 61, MF_BYCOMMAND), MFT_RADIOCHECK);
    EXPECT_EQ(GetMenuState(menu, 62, MF_BYCOMMAND), MFT_RADIOCHECK);
    EXPECT_EQ(GetMenuState(menu, 63, MF_BYCOMMAND), MF_CHECKED | MFT_RADIOCHECK);
    EXPECT_EQ(GetMenuState(menu, 60, MF_BYCOMMAND), MF_CHECKED);  // outside the range
    // By position within the pop-up, as the classic call also allows.
    HMENU popup = GetSubMenu(menu, 0);
    // Positions 1 to 3 in the pop-up are commands 61 to 63, so position 1 checks 61 again and
    // clears 63.
    EXPECT_TRUE(CheckMenuRadioItem(popup, 1, 3, 1, MF_BYPOSITION));
    EXPECT_EQ(GetMenuState(menu, 61, MF_BYCOMMAND), MF_CHECKED | MFT_RADIOCHECK);
    EXPECT_EQ(GetMenuState(menu, 63, MF_BYCOMMAND), MFT_RADIOCHECK);
    // A check outside its range, or of an item that is not there, changes nothing.
    EXPECT_FALSE(CheckMenuRadioItem(menu, 61, 63, 64, MF_BYCOMMAND));
    EXPECT_FALSE(CheckMenuRadioItem(menu, 70, 72, 71, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(menu, 61, MF_BYCOMMAND), MF_CHECKED | MFT_RADIOCHECK);
}

TEST_F(WindowTest, AnItemIsGreyedAndEnabledAgainAnywhereInTheMenu) {
    plat::registerMenu("GREYMENU", {{"&A", 0, MF_POPUP, {{"&One", 1, MF_CHECKED, {}}, {"&Sub", 0, MF_POPUP, {{"&Two", 2, 0, {}}}}}}});
    HMENU menu = LoadMenu(1, "GreyMenu");
    ASSERT_NE(menu, 0);
    // EnableMenuItem, like CheckMenuItem, returns the previous state: enabled before greying,
    // greyed before enabling again.
    EXPECT_EQ(EnableMenuItem(menu, 2, MF_BYCOMMAND | MF_GRAYED), static_cast<int>(MF_ENABLED));
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYCOMMAND), MF_GRAYED);
    // Position 0 of the pop-up is command 1, so greying it by position shows up under
    // MF_BYCOMMAND.
    EXPECT_EQ(EnableMenuItem(GetSubMenu(menu, 0), 0, MF_BYPOSITION | MF_GRAYED), static_cast<int>(MF_ENABLED));
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYCOMMAND), MF_CHECKED | MF_GRAYED);  // the check mark stays
    EXPECT_EQ(EnableMenuItem(menu, 2, MF_BYCOMMAND | MF_ENABLED), static_cast<int>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYCOMMAND), 0u);
    EXPECT_EQ(EnableMenuItem(menu, 99, MF_GRAYED), -1);
}
