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
#include "host/terminal/Password.h"
#include "host/cli/WindowSystem.h"

namespace host {
namespace {

std::string DayCount(int32_t days) {
  return std::to_string(days) + (days == -1 ? " (not given)" : "");
}

// ---- operand preparation -------------------------------------------------

bool NoOperands(const std::vector<std::string>&, Operands*, std::string*) {
  return true;
}

bool LoginOperand(const std::vector<std::string>& words, Operands* operands,
                  std::string* error) {
  return ToModuleText("LOGIN", words[0], &operands->login, error);
}

bool CommandIdOperand(const std::vector<std::string>& words,
                      Operands* operands, std::string* error) {
  if (!ParseCommandId(words[0], &operands->commandId)) {
    *error = "ID must be a decimal number from 0 to 4294967295, not '" +
             words[0] + "'";
    return false;
  }
  return true;
}

bool FileOperand(const std::vector<std::string>& words, Operands* operands,
                 std::string* error) {
  if (words[0].empty()) {
    *error = "FILE must not be empty";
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
bool ConvertForModule(const char* what, const Text& utf8, Text* text,
                      std::string* error) {
  // The module takes zero-terminated texts: a zero byte would cut it short.
  if (utf8.find('\0') != Text::npos) {
    *error = std::string(what) + " holds a zero byte, which the module cannot take";
    return false;
  }
  if (!Utf8ToModule(utf8, text)) {
    *error = std::string(what) + " has characters that the module's code page (" +
             std::to_string(ModuleCodePage()) + ") cannot hold";
    return false;
  }
  return true;
}

}  // namespace

bool ToModuleText(const char* what, const std::string& utf8, std::string* text,
                  std::string* error) {
  return ConvertForModule(what, utf8, text, error);
}

bool ToModuleText(const char* what, const Secret& utf8, Secret* text,
                  std::string* error) {
  return ConvertForModule(what, utf8, text, error);
}

void WriteMessage(const std::string& message) {
  WriteErr(std::string(kProgramName) + ": " + message + "\n");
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
  return ReportFailure(options, command +
                                    ": this build has no window system, so the "
                                    "module has no menu and no icon here");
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
      WriteOut(Line("Module file", module->Path()) +
               Line("Module version", ModuleFileVersion(module->Path())));
    }
  }
  return module == nullptr ? kExitFailure : kExitOk;
}

int RunInfo(const Context& c) {
  Buffer name, guid, description;
  const int32_t result = c.module.Exports().GetModuleInfo(
      name.data(), kCapacity, guid.data(), kCapacity, description.data(),
      kCapacity);
  if (result == VORN_FALSE)
    return ReportFailure(c.options, "GetModuleInfo reported a failure");
  const std::string& path = c.module.Path();
  if (c.options.json) {
    PrintJson(Json{{"ok", true},
                   {"module", path},
                   {"name", name.Utf8()},
                   {"guid", guid.Utf8()},
                   {"description", description.Utf8()}});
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
    PrintJson(Json{{"ok", true},
                   {"loginHint", login.Utf8()},
                   {"passwordHint", password.Utf8()},
                   {"recoveryUrl", recovery.Utf8()}});
  } else {
    WriteOut(Line("Login hint", login.Utf8()) +
             Line("Password hint", password.Utf8()) +
             Line("Recovery page", recovery.Utf8()));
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
    WriteOut(Line("Command", std::to_string(id) + "  " +
                                 (inMenu ? Quoted(caption)
                                         : std::string("(not in the module's menu)"))) +
             Line("Result", std::to_string(result)));
  }
  return kExitOk;
}

int RunSignIn(const Context& c) {
  Buffer url, postData;
  const int32_t result = c.module.Exports().GetAccountURLAndPostData(
      c.operands.login.c_str(), c.operands.password.c_str(), url.data(),
      kCapacity, postData.data(), kCapacity);
  if (result == VORN_FALSE)
    return ReportFailure(c.options,
                         "GetAccountURLAndPostData reported a failure");
  // The form data carries the password as given: never print it.
  const std::string form =
      ModuleToUtf8(MaskPassword(postData.Text(), c.operands.password.view()).c_str());
  if (c.options.json) {
    PrintJson(Json{{"ok", true}, {"url", url.Utf8()}, {"postData", form}});
  } else {
    WriteOut(Line("Address", url.Utf8()) + Line("Post data", form));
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
    WriteOut(Line("Check failed", state.error));
  } else {
    WriteOut(Line("Balance", FormatNumber(state.money)) +
             Line("Overdraft", FormatNumber(state.overdraft)) +
             Line("Active", FormatNumber(state.active)) +
             Line("Minutes", FormatNumber(state.minutes)) +
             Line("Tariff", state.tariff) +
             Line("Tariff days", DayCount(state.tariffDays)) +
             Line("Tariff days left", DayCount(state.tariffDaysLeft)));
  }
  if (!recorded) {
    WriteMessage(error);
    return kExitFailure;
  }
  return state.ok ? kExitOk : kExitFailure;
}

}  // namespace host
