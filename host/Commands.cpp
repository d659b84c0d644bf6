/*
 * Carries out the host's commands: each one calls an export of the loaded module and prints what
 * comes back, as labelled lines or as one JSON object. A table ties a command's name to its
 * operand count, the function that prepares its operands and the function that runs it.
 * Preparation has to come first, since the run functions take the converted login, password, id or
 * file from the context without checking them again. Texts come back through zero-filled buffers
 * of a fixed capacity, while menu and icon handles are read and then destroyed here. Each run
 * function returns the exit status.
 */
#include "host/Commands.h"

#include <vector>

#include "host/IconFile.h"
#include "host/Menu.h"
#include "host/Output.h"

namespace host {
namespace {

// The capacity that the host passes with every output buffer.
constexpr uint32_t kCapacity = 4096;

// A zero-filled output buffer of kCapacity bytes.
struct Buffer {
  // The zero fill makes a buffer that the module never wrote to read as an empty text.
  std::vector<char> bytes = std::vector<char>(kCapacity, '\0');
  char* data() { return bytes.data(); }
  // The text the module wrote, as UTF-8; the last byte is forced to zero so
  // that a module that overruns its bound cannot take the host with it.
  std::string Utf8() {
    // Leaves room for at most 4095 characters before the final zero. This writes to the buffer, so
    // Utf8 cannot be const.
    bytes.back() = '\0';
    return AnsiToUtf8(bytes.data());
  }
};

// Pads the label and its colon to 18 columns so that the values line up: "Name:" gets 13 spaces,
// "Tariff days left:" with its 17 characters gets one. A longer label would still be parted from
// its value by one space.
std::string Line(const std::string& label, const std::string& value) {
  std::string line = label + ":";
  if (line.size() < 18) line.resize(18, ' ');
  else line += ' ';
  return line + value + "\n";
}

// Adds the quotes for display only; quotes inside the text are not escaped.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// ---- operand preparation -------------------------------------------------

bool NoOperands(const std::vector<std::wstring>&, Operands*, std::string*) {
  // Gives commands without operands a function to put in the table, so that each row has one.
  return true;
}

// Reads words[0] and words[1] without looking at the size, so the operand count of the table row
// must have been checked before. The exports take char strings, hence the conversion from wide
// text; a character that does not fit is reported as an error.
bool LoginPassword(const std::vector<std::wstring>& words, Operands* operands,
                   std::string* error) {
  if (!WideToAnsi(words[0], &operands->login)) {
    *error = "LOGIN has characters that the ANSI code page (" +
             std::to_string(GetACP()) + ") cannot hold";
    return false;
  }
  // The message names the code page but does not repeat the password.
  if (!WideToAnsi(words[1], &operands->password)) {
    *error = "PASSWORD has characters that the ANSI code page (" +
             std::to_string(GetACP()) + ") cannot hold";
    return false;
  }
  return true;
}

// The range that ParseCommandId enforces is what lets RunPay narrow the id to 32 bits without
// loss.
bool CommandIdOperand(const std::vector<std::wstring>& words,
                      Operands* operands, std::string* error) {
  if (!ParseCommandId(words[0], &operands->commandId)) {
    *error = "ID must be a decimal number from 0 to 4294967295, not '" +
             WideToUtf8(words[0]) + "'";
    return false;
  }
  return true;
}

bool FileOperand(const std::vector<std::wstring>& words, Operands* operands,
                 std::string* error) {
  // The operand can be present and still empty, as when "" is given on the command line.
  if (words[0].empty()) {
    *error = "FILE must not be empty";
    return false;
  }
  // Stays wide text, since the path goes to SaveIconFile and not to the module.
  operands->file = words[0];
  return true;
}

// The number in each row must cover the highest index that its preparation function reads: 2 for
// LoginPassword, 1 for CommandIdOperand and FileOperand. A new command needs a row here to be
// found by FindCommand.
const Command kCommands[] = {
    {L"info", "info", 0, NoOperands, RunInfo},
    {L"hints", "hints", 0, NoOperands, RunHints},
    {L"menu", "menu", 0, NoOperands, RunMenu},
    {L"pay", "pay ID", 1, CommandIdOperand, RunPay},
    {L"signin", "signin LOGIN PASSWORD", 2, LoginPassword, RunSignIn},
    {L"icon", "icon FILE.ico", 1, FileOperand, RunIcon},
    {L"check", "check LOGIN PASSWORD", 2, LoginPassword, RunCheck},
};

// ---- menu rendering ------------------------------------------------------

std::string Flags(const MenuNode& node) {
  // The tests are independent of each other, so an item can collect several marks.
  std::string flags;
  if (node.type & MFT_SEPARATOR) flags += " [separator]";
  if (node.type & MFT_BITMAP) flags += " [bitmap]";
  if (node.type & MFT_OWNERDRAW) flags += " [owner-drawn]";
  if (node.type & (MFT_MENUBREAK | MFT_MENUBARBREAK)) flags += " [break]";
  if (node.type & MFT_RADIOCHECK) flags += " [radio]";
  if (node.state & MFS_CHECKED) flags += " [checked]";
  // MFS_DISABLED is the same value as MFS_GRAYED and has two bits; either one set is enough for
  // the mark.
  if (node.state & MFS_DISABLED) flags += " [disabled]";
  if (node.state & MFS_DEFAULT) flags += " [default]";
  if (node.state & MFS_HILITE) flags += " [highlighted]";
  return flags;
}

// Appends one line per item to *out and calls itself for popups. The indent is two spaces plus two
// per level: 2 at depth 0, 4 at depth 1.
void RenderText(const std::vector<MenuNode>& items, int depth,
                std::string* out) {
  for (const MenuNode& node : items) {
    out->append(static_cast<size_t>(depth) * 2 + 2, ' ');
    // Popups are tested first because they show a count of their direct children where other items
    // show an id.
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
    // The children follow right after their popup's own line, one level deeper.
    if (node.popup) RenderText(node.children, depth + 1, out);
  }
}

// Builds the array from the inside out: a popup's children become a finished JSON array first,
// which is then put in with AddRaw because it is JSON already and not a text to quote.
std::string RenderJson(const std::vector<MenuNode>& items) {
  std::vector<std::string> values;
  for (const MenuNode& node : items) {
    JsonObject object;
    if (node.popup) {
      object.Add("caption", node.caption);
      object.AddRaw("items", RenderJson(node.children));
    } else if (node.type & MFT_SEPARATOR) {
      object.Add("separator", true);
    } else {
      object.Add("id", static_cast<int64_t>(node.id));
      object.Add("caption", node.caption);
    }
    // MFT_STRING is zero, so an ordinary text item gets no "type" member, while an item with a
    // type bit set does.
    if (node.type & ~static_cast<UINT>(MFT_STRING))
      object.Add("type", static_cast<int64_t>(node.type));
    // A state of zero means enabled, unchecked and not highlighted, and is left out.
    if (node.state) object.Add("state", static_cast<int64_t>(node.state));
    values.push_back(object.Str());
  }
  return JsonArray(values);
}

// -1 is the value RunCheck puts in before the call, so a count that the module leaves alone is
// shown as not given.
std::string DayCount(int32_t days) {
  return std::to_string(days) + (days == -1 ? " (not given)" : "");
}

}  // namespace

// The match is exact, including case. The pointer refers to the static table and stays valid while
// the program runs; an unknown name gives nullptr.
const Command* FindCommand(const std::wstring& name) {
  for (const Command& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// Returns the failure status so that a run function can report and leave in one statement. With
// --json the message goes out through the same channel as a result, so a script gets an object in
// either case.
int ReportFailure(const Options& options, const std::string& message) {
  if (options.json) {
    PrintJson(JsonObject().Add("ok", false).Add("error", message).Str());
  } else {
    WriteErr("vorn-host: " + message + "\n");
  }
  return kExitFailure;
}

void PrintJson(const std::string& json) { WriteOut(json + "\n"); }

int RunInfo(const Context& c) {
  Buffer name, guid, description;
  const int32_t result = c.module.Exports().GetModuleInfo(
      name.data(), kCapacity, guid.data(), kCapacity, description.data(),
      kCapacity);
  // The buffers are read only after this test; on failure their content is not shown.
  if (result == VORN_FALSE)
    return ReportFailure(c.options, "GetModuleInfo reported a failure");
  const std::string path = WideToUtf8(c.module.Path());
  if (c.options.json) {
    PrintJson(JsonObject()
                  .Add("ok", true)
                  .Add("module", path)
                  .Add("name", name.Utf8())
                  .Add("guid", guid.Utf8())
                  .Add("description", description.Utf8())
                  .Str());
  } else {
    WriteOut(Line("Module file", path) + Line("Name", name.Utf8()) +
             Line("Identifier", guid.Utf8()) +
             Line("Description", description.Utf8()));
  }
  return kExitOk;
}

int RunHints(const Context& c) {
  Buffer login, password, recovery;
  const int32_t result = c.module.Exports().GetModuleHints(
      login.data(), kCapacity, password.data(), kCapacity, recovery.data(),
      kCapacity);
  if (result == VORN_FALSE)
    return ReportFailure(c.options, "GetModuleHints reported a failure");
  if (c.options.json) {
    PrintJson(JsonObject()
                  .Add("ok", true)
                  .Add("loginHint", login.Utf8())
                  .Add("passwordHint", password.Utf8())
                  .Add("recoveryUrl", recovery.Utf8())
                  .Str());
  } else {
    WriteOut(Line("Login hint", login.Utf8()) +
             Line("Password hint", password.Utf8()) +
             Line("Recovery page", recovery.Utf8()));
  }
  return kExitOk;
}

int RunMenu(const Context& c) {
  HMENU menu = static_cast<HMENU>(c.module.Exports().GetModuleMenu());
  if (menu == nullptr)
    return ReportFailure(c.options, "GetModuleMenu returned no menu");
  // Copies the whole tree into MenuNode values, so the rendering below no longer needs the handle.
  const std::vector<MenuNode> items = ReadMenu(menu);
  // DestroyMenu also frees the submenus, so nothing may use the handles after this.
  DestroyMenu(menu);
  if (c.options.json) {
    PrintJson(JsonObject().Add("ok", true).AddRaw("items", RenderJson(items)).Str());
  } else {
    std::string text = "Context menu:\n";
    RenderText(items, 0, &text);
    WriteOut(text);
  }
  return kExitOk;
}

int RunPay(const Context& c) {
  const uint32_t id = static_cast<uint32_t>(c.operands.commandId);
  // For the report only: the caption of the command in the module's menu.
  std::string caption;
  bool inMenu = false;
  // A missing menu or an id that is not in it does not stop the command; the id is passed to the
  // module either way.
  if (HMENU menu = static_cast<HMENU>(c.module.Exports().GetModuleMenu())) {
    inMenu = FindCommandCaption(ReadMenu(menu), id, &caption);
    DestroyMenu(menu);
  }
  const int32_t result =
      c.module.Exports().ProcessContextMenuCommand(id, 0, 0, 0);
  if (c.options.json) {
    JsonObject object;
    object.Add("ok", true).Add("command", static_cast<int64_t>(id));
    // A null caption tells an id outside the menu from an item whose caption is empty.
    if (inMenu) object.Add("caption", caption);
    else object.AddNull("caption");
    PrintJson(object.Add("result", static_cast<int64_t>(result)).Str());
  } else {
    WriteOut(Line("Command", std::to_string(id) + "  " +
                                 (inMenu ? Quoted(caption)
                                         : std::string("(not in the module's menu)"))) +
             Line("Result", std::to_string(result)));
  }
  return kExitOk;
}

int RunSignIn(const Context& c) {
  Buffer url, postData;
  // Login and password are already in the ANSI code page here, converted by LoginPassword.
  const int32_t result = c.module.Exports().GetAccountURLAndPostData(
      c.operands.login.c_str(), c.operands.password.c_str(), url.data(),
      kCapacity, postData.data(), kCapacity);
  if (result == VORN_FALSE)
    return ReportFailure(c.options,
                         "GetAccountURLAndPostData reported a failure");
  if (c.options.json) {
    PrintJson(JsonObject()
                  .Add("ok", true)
                  .Add("url", url.Utf8())
                  .Add("postData", postData.Utf8())
                  .Str());
  } else {
    WriteOut(Line("Address", url.Utf8()) + Line("Post data", postData.Utf8()));
  }
  return kExitOk;
}

int RunIcon(const Context& c) {
  HICON icon = static_cast<HICON>(c.module.Exports().GetModuleIcon());
  if (icon == nullptr)
    return ReportFailure(c.options, "GetModuleIcon returned no icon");
  IconSummary summary;
  std::string error;
  // The outcome is kept in a variable so that the icon is destroyed whether or not the file was
  // saved; the error is reported after that.
  const bool saved = SaveIconFile(icon, c.operands.file, &summary, &error);
  DestroyIcon(icon);
  if (!saved) return ReportFailure(c.options, error);
  const std::string file = WideToUtf8(c.operands.file);
  if (c.options.json) {
    PrintJson(JsonObject()
                  .Add("ok", true)
                  .Add("file", file)
                  .Add("width", static_cast<int64_t>(summary.width))
                  .Add("height", static_cast<int64_t>(summary.height))
                  .Add("bitsPerPixel", static_cast<int64_t>(32))
                  .Add("alpha", summary.alpha)
                  .Add("bytes", static_cast<int64_t>(summary.fileBytes))
                  .Str());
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

int RunCheck(const Context& c) {
  // Starting values for whatever the module leaves unwritten: 0 for the amounts, and -1 for the
  // day counts, which DayCount marks as not given.
  double money = 0, overdraft = 0, active = 0, minutes = 0;
  int32_t tariffDays = -1, tariffDaysLeft = -1;
  Buffer tariff, errorText;
  const int32_t result = c.module.Exports().GetAccountState(
      c.operands.login.c_str(), c.operands.password.c_str(), &money,
      &overdraft, &active, &minutes, tariff.data(), kCapacity, &tariffDays,
      &tariffDaysLeft, errorText.data(), kCapacity, 0);
  // The reason is the module's own text from errorText. In text form it is written as a labelled
  // line through WriteOut, not through ReportFailure, which would use WriteErr and the program's
  // name.
  if (result == VORN_FALSE) {
    const std::string error = errorText.Utf8();
    if (c.options.json) {
      PrintJson(JsonObject().Add("ok", false).Add("error", error).Str());
    } else {
      WriteOut(Line("Check failed", error));
    }
    return kExitFailure;
  }
  // Day counts go into the JSON as plain numbers, so a missing one appears as -1 there, without
  // the remark that the text form adds.
  if (c.options.json) {
    PrintJson(JsonObject()
                  .Add("ok", true)
                  .Add("money", money)
                  .Add("overdraft", overdraft)
                  .Add("active", active)
                  .Add("minutes", minutes)
                  .Add("tariff", tariff.Utf8())
                  .Add("tariffDays", static_cast<int64_t>(tariffDays))
                  .Add("tariffDaysLeft", static_cast<int64_t>(tariffDaysLeft))
                  .Str());
  } else {
    WriteOut(Line("Balance", FormatNumber(money)) +
             Line("Overdraft", FormatNumber(overdraft)) +
             Line("Active", FormatNumber(active)) +
             Line("Minutes", FormatNumber(minutes)) +
             Line("Tariff", tariff.Utf8()) +
             Line("Tariff days", DayCount(tariffDays)) +
             Line("Tariff days left", DayCount(tariffDaysLeft)));
  }
  return kExitOk;
}

}  // namespace host
