// Implementation of the window-system seam for Windows: the module's menu
// read and shown as a tree (text or JSON), its icon saved as an .ico file.
#include "host/cli/WindowSystem.h"

#include <windows.h>

#include <vector>

#include "host/terminal/Console.h"
#include "host/output/Output.h"
#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/windows/IconFile.h"
#include "host/windows/Menu.h"

namespace host {
namespace {

// The marks of an item's type and state bits, in this order.
struct Mark {
  bool state;  // a bit of the state, else of the type
  UINT bits;
  const char* text;
};

// One of an entry's bits is enough to match, so MFT_MENUBREAK and MFT_MENUBARBREAK share a mark.
// N_ leaves the texts untranslated in the table; Flags looks up the translation at each use.
const Mark kMarks[] = {
    {false, MFT_SEPARATOR, N_("[separator]")},
    {false, MFT_BITMAP, N_("[bitmap]")},
    {false, MFT_OWNERDRAW, N_("[owner-drawn]")},
    {false, MFT_MENUBREAK | MFT_MENUBARBREAK, N_("[break]")},
    {false, MFT_RADIOCHECK, N_("[radio]")},
    {true, MFS_CHECKED, N_("[checked]")},
    {true, MFS_DISABLED, N_("[disabled]")},
    {true, MFS_DEFAULT, N_("[default]")},
    {true, MFS_HILITE, N_("[highlighted]")},
};

// Each mark brings its own leading space, so the result can follow the item's text directly and is
// empty when no bit matches: a checked, disabled command gives " [checked] [disabled]".
std::string Flags(const MenuNode& node) {
  std::string flags;
  for (const Mark& mark : kMarks) {
    if ((mark.state ? node.state : node.type) & mark.bits)
      flags += std::string(" ") + Translated(mark.text);
  }
  return flags;
}

void RenderText(const std::vector<MenuNode>& items, int depth,
                std::string* out) {
  for (const MenuNode& node : items) {
    // Two spaces for the top level and two more for each level below: depth 2 indents by 6.
    out->append(static_cast<size_t>(depth) * 2 + 2, ' ');
    if (node.popup) {
      *out += node.caption.empty() ? Translated("(untitled popup)") : Quoted(node.caption);
      *out += " " + CountText(static_cast<int64_t>(node.children.size()),
                              "(popup, {count} item)", "(popup, {count} items)");
    } else if (node.type & MFT_SEPARATOR) {
      *out += "----";
    } else {
      *out += std::to_string(node.id) + "  " + Quoted(node.caption);
    }
    *out += Flags(node) + "\n";
    if (node.popup) RenderText(node.children, depth + 1, out);
  }
}

// A popup's object carries no id; its children go under "items" by recursion, as an empty array
// when there are none.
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
    // MFT_STRING is 0, so the mask removes nothing and every non-zero type is written as its raw
    // number, separators included; a plain text item has no "type" key.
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
    return ReportFailure(c.options, Translated("GetModuleMenu returned no menu"));
  const std::vector<MenuNode> items = ReadMenu(menu);
  // ReadMenu has copied captions, ids and flags into the tree, so the menu can go before anything
  // is printed. DestroyMenu takes the submenus with it.
  DestroyMenu(menu);
  if (c.options.json) {
    PrintJson(Json{{"ok", true}, {"items", RenderJson(items)}});
  } else {
    std::string text = std::string(Translated("Context menu:")) + "\n";
    RenderText(items, 0, &text);
    WriteOut(text);
  }
  return kExitOk;
}

int RunIcon(const Context& c) {
  HICON icon = static_cast<HICON>(c.module.Exports().GetModuleIcon());
  if (icon == nullptr)
    return ReportFailure(c.options, Translated("GetModuleIcon returned no icon"));
  IconSummary summary;
  std::string error;
  const bool saved = SaveIconFile(icon, c.operands.file, &summary, &error);
  // Destroyed before the result is checked, so a failed save releases the icon too; the summary
  // and the error text do not refer to it.
  DestroyIcon(icon);
  if (!saved) return ReportFailure(c.options, error);
  const std::string& file = c.operands.file;
  if (c.options.json) {
    // bitsPerPixel is a constant because SaveIconFile writes the colour image in 32 bits; alpha
    // only tells whether some pixel has a non-zero alpha.
    PrintJson(Json{{"ok", true},
                   {"file", file},
                   {"width", summary.width},
                   {"height", summary.height},
                   {"bitsPerPixel", 32},
                   {"alpha", summary.alpha},
                   {"bytes", summary.fileBytes}});
  } else {
    const std::string size =
        std::to_string(summary.width) + "x" + std::to_string(summary.height);
    WriteOut(Lines(
        {{Translated("Saved"), file},
         {Translated("Image"),
          Filled(summary.alpha
                     ? Translated("{size}, 32 bits per pixel with alpha, 1-bit mask")
                     : Translated("{size}, 32 bits per pixel (no alpha), 1-bit mask"),
                 {{"size", size}})},
         {Translated("File size"), CountText(static_cast<int64_t>(summary.fileBytes),
                                             "{count} byte", "{count} bytes")}}));
  }
  return kExitOk;
}

// Asks the module for its menu and reads the whole tree on every call. The caption is copied out
// as a string, so it outlives both the temporary tree and the menu; on false *caption is
// unchanged.
bool FindMenuCaption(const loader::VornExports& exports, uint32_t id,
                     std::string* caption) {
  HMENU menu = static_cast<HMENU>(exports.GetModuleMenu());
  if (menu == nullptr) return false;
  const bool found = FindCommandCaption(ReadMenu(menu), id, caption);
  DestroyMenu(menu);
  return found;
}

}  // namespace host
