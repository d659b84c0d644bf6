// The commands that every build of the host has: info, hints, pay, signin,
// check and check-all, with their operands and their text and JSON output
// (check-all's own are in CheckAll.cpp).
#include "host/cli/Commands.h"

#include <vector>

#include "host/check/AccountCheck.h"
#include "host/check/CheckAll.h"
#include "host/check/CheckResults.h"
#include "host/loader/CodePage.h"
#include "host/terminal/Console.h"
#include "host/history/History.h"
#include "host/loader/ModuleBuffer.h"
#include "host/loader/ModuleVersion.h"
#include "host/output/Output.h"
#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/terminal/Password.h"
#include "host/cli/WindowSystem.h"

namespace host {
namespace {

std::string DayCount(int32_t days) {
  return days == -1 ? Translated("-1 (not given)") : std::to_string(days);
}

// The failure of an export that said so.
std::string ExportFailed(const char* name) {
  return Filled(Translated("{export} reported a failure"), {{"export", name}});
}

// ---- operand preparation -------------------------------------------------

bool NoOperands(const std::vector<std::string>&, Operands*, std::string*) {
  return true;
}

bool LoginOperand(const std::vector<std::string>& words, Operands* operands,
                  std::string* error) {
  return ToModuleText(kLoginOperand, words[0], &operands->login, error);
}

bool CommandIdOperand(const std::vector<std::string>& words,
                      Operands* operands, std::string* error) {
  if (!ParseCommandId(words[0], &operands->commandId)) {
    *error = Filled(Translated("ID must be a decimal number from 0 to 4294967295, not '{id}'"),
                    {{"id", words[0]}});
    return false;
  }
  return true;
}

bool FileOperand(const std::vector<std::string>& words, Operands* operands,
                 std::string* error) {
  if (words[0].empty()) {
    *error = Translated("FILE must not be empty");
    return false;
  }
  operands->file = words[0];
  return true;
}

const Command kCommands[] = {
    {"info", "info", 0, false, false, NoOperands, RunInfo},
    {"hints", "hints", 0, false, false, NoOperands, RunHints},
    {"menu", "menu", 0, false, true, NoOperands, RunMenu},
    {"pay", "pay ID", 1, false, false, CommandIdOperand, RunPay},
    {"signin", "signin LOGIN [PASSWORD]", 1, true, false, LoginOperand, RunSignIn},
    {"icon", "icon FILE.ico", 1, false, true, FileOperand, RunIcon},
    {"check", "check LOGIN [PASSWORD]", 1, true, false, LoginOperand, RunCheck},
    {kCheckAllName, kCheckAllSynopsis, 1, false, false, FileOperand, RunCheckAll},
};

}  // namespace

const Command* FindCommand(const std::string& name) {
  for (const Command& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

namespace {

// ToModuleText for a standard string or a password.
template <class Text>
bool ConvertForModule(const ModuleTextName& what, const Text& utf8, Text* text,
                      std::string* error) {
  // The module takes zero-terminated texts: a zero byte would cut it short.
  if (utf8.find('\0') != Text::npos) {
    *error = Translated(what.zeroByte);
    return false;
  }
  if (!Utf8ToModule(utf8, text)) {
    *error = Filled(Translated(what.beyondCodePage),
                    {{"codePage", std::to_string(ModuleCodePage())}});
    return false;
  }
  return true;
}

}  // namespace

const ModuleTextName kLoginOperand = {
    N_("LOGIN holds a zero byte, which the module cannot take"),
    N_("LOGIN has characters that the module's code page ({codePage}) cannot hold")};
const ModuleTextName kPasswordOperand = {
    N_("PASSWORD holds a zero byte, which the module cannot take"),
    N_("PASSWORD has characters that the module's code page ({codePage}) cannot hold")};
const ModuleTextName kAccountLogin = {
    N_("the login holds a zero byte, which the module cannot take"),
    N_("the login has characters that the module's code page ({codePage}) cannot hold")};
const ModuleTextName kAccountPassword = {
    N_("the password holds a zero byte, which the module cannot take"),
    N_("the password has characters that the module's code page ({codePage}) cannot hold")};

bool ToModuleText(const ModuleTextName& what, const std::string& utf8, std::string* text,
                  std::string* error) {
  return ConvertForModule(what, utf8, text, error);
}

bool ToModuleText(const ModuleTextName& what, const Secret& utf8, Secret* text,
                  std::string* error) {
  return ConvertForModule(what, utf8, text, error);
}

void WriteMessage(const std::string& message) {
  WriteErr(std::string(kProgramName) + ": " + message + "\n");
}

std::string OnlyCheckAllTakesIt(const std::string& option) {
  return Filled(Translated("{option}: only check-all takes it"), {{"option", option}});
}

int ReportFailure(const Options& options, const std::string& message) {
  // check-all's JSON is one object per account; a failure of the whole run
  // is a message on standard error.
  if (options.json && options.command != kCheckAllName) {
    PrintJson(Json{{"ok", false}, {"error", message}});
  } else {
    WriteMessage(message);
  }
  return kExitFailure;
}

int ReportNoWindowSystem(const Options& options, const std::string& command) {
  return ReportFailure(
      options, Filled(Translated("{command}: this build has no window system, so the module "
                                 "has no menu and no icon here"),
                      {{"command", command}}));
}

int ReportVersion(const Options& options, const loader::Module* module,
                  const std::string& loadError) {
  const std::string version = VORN_HOST_VERSION;
  if (options.json) {
    Json json = {{"ok", module != nullptr}, {"version", version}};
    if (module == nullptr) {
      json["error"] = loadError;
    } else {
      json["module"] = module->Path();
      json["moduleVersion"] = ModuleFileVersion(module->Path());
    }
    PrintJson(json);
  } else {
    WriteOut(std::string(kProgramName) + " " + version + "\n");
    if (module == nullptr) {
      WriteMessage(loadError);
    } else {
      const std::string moduleVersion = ModuleFileVersion(module->Path());
      WriteOut(Lines({{Translated("Module file"), module->Path()},
                      {Translated("Module version"), moduleVersion == kUnknownVersion
                                                         ? Translated("unknown")
                                                         : moduleVersion}}));
    }
  }
  return module == nullptr ? kExitFailure : kExitOk;
}

int RunInfo(const Context& c) {
  Buffer name, guid, description;
  const int32_t result = c.module.Exports().GetModuleInfo(
      name.data(), kCapacity, guid.data(), kCapacity, description.data(),
      kCapacity);
  if (result == VORN_FALSE) return ReportFailure(c.options, ExportFailed("GetModuleInfo"));
  const std::string& path = c.module.Path();
  if (c.options.json) {
    PrintJson(Json{{"ok", true},
                   {"module", path},
                   {"name", name.Utf8()},
                   {"guid", guid.Utf8()},
                   {"description", description.Utf8()}});
  } else {
    WriteOut(Lines({{Translated("Module file"), path},
                    {Translated("Name"), name.Utf8()},
                    {Translated("Identifier"), guid.Utf8()},
                    {Translated("Description"), description.Utf8()}}));
  }
  return kExitOk;
}

int RunHints(const Context& c) {
  Buffer login, password, recovery;
  const int32_t result = c.module.Exports().GetModuleHints(
      login.data(), kCapacity, password.data(), kCapacity, recovery.data(),
      kCapacity);
  if (result == VORN_FALSE) return ReportFailure(c.options, ExportFailed("GetModuleHints"));
  if (c.options.json) {
    PrintJson(Json{{"ok", true},
                   {"loginHint", login.Utf8()},
                   {"passwordHint", password.Utf8()},
                   {"recoveryUrl", recovery.Utf8()}});
  } else {
    WriteOut(Lines({{Translated("Login hint"), login.Utf8()},
                    {Translated("Password hint"), password.Utf8()},
                    {Translated("Recovery page"), recovery.Utf8()}}));
  }
  return kExitOk;
}

int RunPay(const Context& c) {
  const uint32_t id = static_cast<uint32_t>(c.operands.commandId);
  // For the report only: the caption of the command in the module's menu.
  std::string caption;
  const bool inMenu = FindMenuCaption(c.module.Exports(), id, &caption);
  const int32_t result =
      c.module.Exports().ProcessContextMenuCommand(id, 0, 0, 0);
  if (c.options.json) {
    PrintJson(Json{{"ok", true},
                   {"command", id},
                   {"caption", inMenu ? Json(caption) : Json(nullptr)},
                   {"result", result}});
  } else {
    WriteOut(Lines({{Translated("Command"),
                     std::to_string(id) + "  " +
                         (inMenu ? Quoted(caption) : Translated("(not in the module's menu)"))},
                    {Translated("Result"), std::to_string(result)}}));
  }
  return kExitOk;
}

int RunSignIn(const Context& c) {
  Buffer url, postData;
  const int32_t result = c.module.Exports().GetAccountURLAndPostData(
      c.operands.login.c_str(), c.operands.password.c_str(), url.data(),
      kCapacity, postData.data(), kCapacity);
  if (result == VORN_FALSE)
    return ReportFailure(c.options, ExportFailed("GetAccountURLAndPostData"));
  // The form data carries the password as given: never print it.
  const std::string form =
      ModuleToUtf8(MaskPassword(postData.Text(), c.operands.password.view()).c_str());
  if (c.options.json) {
    PrintJson(Json{{"ok", true}, {"url", url.Utf8()}, {"postData", form}});
  } else {
    WriteOut(Lines({{Translated("Address"), url.Utf8()}, {Translated("Post data"), form}}));
  }
  return kExitOk;
}

int RunCheck(const Context& c) {
  CheckRecorder recorder(c.options);
  std::string error;
  if (!recorder.Open(&error)) return ReportFailure(c.options, error);
  std::vector<CheckResult> results(1);
  results[0].login = c.options.operands[0];
  results[0].state = CheckAccount(c.module.Exports(), c.operands.login,
                                  c.operands.password);
  // A check that could not be recorded is still shown.
  const bool recorded = recorder.Record(&results, &error);
  const AccountState& state = results[0].state;
  if (c.options.json) {
    PrintJson(AccountStateJson(state));
  } else if (!state.ok) {
    WriteOut(Lines({{Translated("Check failed"), state.error}}));
  } else {
    WriteOut(Lines({{Translated("Balance"), ShownNumber(state.money)},
                    {Translated("Overdraft"), ShownNumber(state.overdraft)},
                    {Translated("Active"), ShownNumber(state.active)},
                    {Translated("Minutes"), ShownNumber(state.minutes)},
                    {Translated("Tariff"), state.tariff},
                    {Translated("Tariff days"), DayCount(state.tariffDays)},
                    {Translated("Tariff days left"), DayCount(state.tariffDaysLeft)}}));
  }
  if (!recorded) {
    WriteMessage(error);
    return kExitFailure;
  }
  return state.ok ? kExitOk : kExitFailure;
}

}  // namespace host
