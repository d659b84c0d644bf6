// Implementation of the window-system seam for Windows: the module's menu
// read and shown as a tree (text or JSON), its icon saved as an .ico file.
#include "host/cli/WindowSystem.h"

#include <windows.h>

#include <vector>

#include "host/terminal/Console.h"
#include "host/output/Output.h"
#include "host/windows/IconFile.h"
#include "host/windows/Menu.h"

namespace host {
namespace {

std::string Flags(const MenuNode& node) {
  std::string flags;
  if (node.type & MFT_SEPARATOR) flags += " [separator]";
  if (node.type & MFT_BITMAP) flags += " [bitmap]";
  if (node.type & MFT_OWNERDRAW) flags += " [owner-drawn]";
  if (node.type & (MFT_MENUBREAK | MFT_MENUBARBREAK)) flags += " [break]";
  if (node.type & MFT_RADIOCHECK) flags += " [radio]";
  if (node.state & MFS_CHECKED) flags += " [checked]";
  if (node.state & MFS_DISABLED) flags += " [disabled]";
  if (node.state & MFS_DEFAULT) flags += " [default]";
  if (node.state & MFS_HILITE) flags += " [highlighted]";
  return flags;
}

void RenderText(const std::vector<MenuNode>& items, int depth,
                std::string* out) {
  for (const MenuNode& node : items) {
    out->append(static_cast<size_t>(depth) * 2 + 2, ' ');
    if (node.popup) {
      *out += node.caption.empty() ? "(untitled popup)" : Quoted(node.caption);
      *out += " (popup, " + std::to_string(node.children.size()) +
              (node.children.size() == 1 ? " item)" : " items)");
    } else if (node.type & MFT_SEPARATOR) {
      *out += "----";
    } else {
      *out += std::to_string(node.id) + "  " + Quoted(node.caption);
    }
    *out += Flags(node) + "\n";
    if (node.popup) RenderText(node.children, depth + 1, out);
  }
}

Json RenderJson(const std::vector<MenuNode>& items) {
  Json values = Json::array();
  for (const MenuNode& node : items) {
    Json object = Json::object();
    if (node.popup) {
      object["caption"] = node.caption;
      object["items"] = RenderJson(node.children);
    } else if (node.type & MFT_SEPARATOR) {
      object["separator"] = true;
    } else {
      object["id"] = node.id;
      object["caption"] = node.caption;
    }
    if (node.type & ~static_cast<UINT>(MFT_STRING)) object["type"] = node.type;
    if (node.state) object["state"] = node.state;
    values.push_back(std::move(object));
  }
  return values;
}

}  // namespace

bool HasWindowSystem() { return true; }

int RunMenu(const Context& c) {
  HMENU menu = static_cast<HMENU>(c.module.Exports().GetModuleMenu());
  if (menu == nullptr)
    return ReportFailure(c.options, "GetModuleMenu returned no menu");
  const std::vector<MenuNode> items = ReadMenu(menu);
  DestroyMenu(menu);
  if (c.options.json) {
    PrintJson(Json{{"ok", true}, {"items", RenderJson(items)}});
  } else {
    std::string text = "Context menu:\n";
    RenderText(items, 0, &text);
    WriteOut(text);
  }
  return kExitOk;
}

int RunIcon(const Context& c) {
  HICON icon = static_cast<HICON>(c.module.Exports().GetModuleIcon());
  if (icon == nullptr)
    return ReportFailure(c.options, "GetModuleIcon returned no icon");
  IconSummary summary;
  std::string error;
  const bool saved = SaveIconFile(icon, c.operands.file, &summary, &error);
  DestroyIcon(icon);
  if (!saved) return ReportFailure(c.options, error);
  const std::string& file = c.operands.file;
  if (c.options.json) {
    PrintJson(Json{{"ok", true},
                   {"file", file},
                   {"width", summary.width},
                   {"height", summary.height},
                   {"bitsPerPixel", 32},
                   {"alpha", summary.alpha},
                   {"bytes", summary.fileBytes}});
  } else {
    WriteOut(Line("Saved", file) +
             Line("Image", std::to_string(summary.width) + "x" +
                               std::to_string(summary.height) +
                               ", 32 bits per pixel" +
                               (summary.alpha ? " with alpha" : " (no alpha)") +
                               ", 1-bit mask") +
             Line("File size", std::to_string(summary.fileBytes) + " bytes"));
  }
  return kExitOk;
}

bool FindMenuCaption(const loader::VornExports& exports, uint32_t id,
                     std::string* caption) {
  HMENU menu = static_cast<HMENU>(exports.GetModuleMenu());
  if (menu == nullptr) return false;
  const bool found = FindCommandCaption(ReadMenu(menu), id, caption);
  DestroyMenu(menu);
  return found;
}

}  // namespace host
