// Reads a menu handle into a tree with GetMenuItemCount / GetMenuItemInfoA.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace host {

struct MenuNode {
  UINT id = 0;
  UINT type = 0;   // MFT_* flags (MFT_STRING is 0)
  UINT state = 0;  // MFS_* flags
  bool popup = false;
  std::string caption;  // UTF-8
  std::vector<MenuNode> children;
};

std::vector<MenuNode> ReadMenu(HMENU menu);

// The caption of the command item `id` anywhere in the tree; false if none.
bool FindCommandCaption(const std::vector<MenuNode>& items, UINT id,
                        std::string* caption);

}  // namespace host
