// Reads the module's menu handle into a tree of items.
#include "host/windows/Menu.h"

#include "host/loader/CodePage.h"

namespace host {
namespace {

// Depth starts at 0 for the top menu, so levels 0 to 16 are read; a popup found at depth 16 keeps
// its popup mark but gets no children.
constexpr int kMaxDepth = 16;  // no real menu nests deeper

std::vector<MenuNode> ReadLevel(HMENU menu, int depth) {
  std::vector<MenuNode> items;
  const int count = GetMenuItemCount(menu);
  // GetMenuItemCount gives -1 on failure, which runs no iteration and leaves the level empty.
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    MenuNode node;
    node.id = info.wID;
    node.type = info.fType;
    node.state = info.fState;
    node.popup = info.hSubMenu != nullptr;
    if (!(info.fType & (MFT_SEPARATOR | MFT_BITMAP)) && info.cch > 0) {
      // The call without a buffer reported the length without its terminator; the second call
      // needs room for it, so a caption of 4 bytes takes a buffer of 5.
      std::string text(info.cch + 1, '\0');
      info.dwTypeData = &text[0];
      info.cch = static_cast<UINT>(text.size());
      if (GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) {
        node.caption = ModuleToUtf8(text.c_str());
      }
    }
    if (node.popup && depth < kMaxDepth) {
      node.children = ReadLevel(info.hSubMenu, depth + 1);
    }
    items.push_back(std::move(node));
  }
  return items;
}

}  // namespace

std::vector<MenuNode> ReadMenu(HMENU menu) { return ReadLevel(menu, 0); }

// Searches depth first, in menu order, so the first match wins; a popup's own id is never
// compared, and *caption stays untouched when nothing matches.
bool FindCommandCaption(const std::vector<MenuNode>& items, UINT id,
                        std::string* caption) {
  for (const MenuNode& node : items) {
    if (node.popup) {
      if (FindCommandCaption(node.children, id, caption)) return true;
    } else if (node.id == id && !(node.type & MFT_SEPARATOR)) {
      *caption = node.caption;
      return true;
    }
  }
  return false;
}

}  // namespace host
