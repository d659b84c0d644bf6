// GetModuleMenu: one untitled popup holding the top-up popup, which holds
// the seven payment commands.
#include <string>

#include "Cp1251.h"
#include "VornLibrary.h"
#include "module/resources/texts.h"

namespace {

struct MenuItem {
  UINT type;
  UINT state;
  UINT id;
  HMENU submenu;
  std::string caption;
};

MenuItem ItemAt(HMENU menu, UINT position) {
  char caption[256] = {};
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  info.dwTypeData = caption;
  info.cch = sizeof caption;
  EXPECT_TRUE(GetMenuItemInfoA(menu, position, TRUE, &info)) << "item " << position;
  return MenuItem{info.fType, info.fState, info.wID, info.hSubMenu, caption};
}

struct PaymentItem {
  UINT id;
  const char* caption;  // UTF-8
};

constexpr PaymentItem kPaymentItems[] = {
    {40001, VORN_MENU_40001}, {40002, VORN_MENU_40002}, {40003, VORN_MENU_40003},
    {40004, VORN_MENU_40004}, {40005, VORN_MENU_40005}, {40006, VORN_MENU_40006},
    {40007, VORN_MENU_40007},
};

constexpr UINT kOffStates = MFS_DISABLED | MFS_GRAYED | MFS_CHECKED;

class ModuleMenu : public VornTextTest {};

TEST_F(ModuleMenu, NestsTheSevenPaymentCommandsInTheTopUpPopup) {
  HMENU menu = static_cast<HMENU>(Vorn().GetModuleMenu());
  ASSERT_NE(menu, nullptr);

  ASSERT_EQ(GetMenuItemCount(menu), 1);
  MenuItem top = ItemAt(menu, 0);
  EXPECT_EQ(top.caption, "");
  ASSERT_NE(top.submenu, nullptr) << "the only top-level item is no popup";

  ASSERT_EQ(GetMenuItemCount(top.submenu), 1);
  MenuItem topUp = ItemAt(top.submenu, 0);
  EXPECT_EQ(topUp.caption, Cp1251(VORN_MENU_TOPUP));
  ASSERT_NE(topUp.submenu, nullptr) << "the top-up item is no popup";

  ASSERT_EQ(GetMenuItemCount(topUp.submenu), 7);
  for (UINT i = 0; i < 7; ++i) {
    MenuItem item = ItemAt(topUp.submenu, i);
    EXPECT_EQ(item.id, kPaymentItems[i].id) << "item " << i;
    EXPECT_EQ(item.caption, Cp1251(kPaymentItems[i].caption)) << "item " << i;
    EXPECT_EQ(item.type, static_cast<UINT>(MFT_STRING)) << "item " << i;  // no separator
    EXPECT_EQ(item.state & kOffStates, 0u) << "item " << i;
    EXPECT_EQ(item.submenu, nullptr) << "item " << i;
  }
  DestroyMenu(menu);
}

TEST_F(ModuleMenu, GivesANewMenuOnEveryCall) {
  HMENU first = static_cast<HMENU>(Vorn().GetModuleMenu());
  HMENU second = static_cast<HMENU>(Vorn().GetModuleMenu());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  DestroyMenu(first);
  DestroyMenu(second);
}

}  // namespace
