// The commands of the host. main() parses the command line, looks the
// command up here, checks and converts its operands and gets its password
// (usage errors happen before the module is loaded), loads the module and
// runs the command.
#pragma once

#include <string>
#include <vector>

#include "host/cli/Args.h"
#include "host/loader/ModuleExports.h"
#include "host/terminal/Secret.h"

namespace host {

// kExitLowBalance: check-all's checks all succeeded, but a balance is below
// --min-balance or (natively, with --record) runs out within --min-days.
enum ExitCode {
  kExitOk = 0,
  kExitFailure = 1,
  kExitUsage = 2,
  kExitLowBalance = 3
};

// A command's operands, checked and converted.
struct Operands {
  std::string login;     // the module's code page
  Secret password;       // the module's code page
  unsigned long commandId = 0;
  std::string file;      // UTF-8
};

struct Context {
  const Options& options;
  const loader::Module& module;
  const Operands& operands;
};

struct Command {
  const char* name;
  const char* synopsis;  // e.g. "check LOGIN [PASSWORD]"
  size_t operandCount;   // the operands before an optional PASSWORD
  bool takesPassword;    // a PASSWORD operand, --password-stdin or a prompt
  bool needsWindowSystem;
  // Checks and converts the operands; false with *error on a usage error.
  bool (*prepare)(const std::vector<std::string>& words, Operands* operands,
                  std::string* error);
  int (*run)(const Context& context);
};

// The command called `name`, or null.
const Command* FindCommand(const std::string& name);

// What ToModuleText converts, as its messages name it, each a whole text:
// that it holds a zero byte, and that it has characters beyond the
// module's code page ({codePage}).
struct ModuleTextName {
  const char* zeroByte;
  const char* beyondCodePage;
};
// The LOGIN and PASSWORD operands; a login and a password of an accounts
// file, or a password from the store or the password command.
extern const ModuleTextName kLoginOperand, kPasswordOperand, kAccountLogin,
    kAccountPassword;

// Converts an operand (UTF-8) into the module's code page; false, with
// *error naming `what`, when it cannot be passed to the module.
bool ToModuleText(const ModuleTextName& what, const std::string& utf8, std::string* text,
                  std::string* error);
bool ToModuleText(const ModuleTextName& what, const Secret& utf8, Secret* text,
                  std::string* error);

// Writes "PROGRAM: message" and a line break on standard error.
void WriteMessage(const std::string& message);

// The usage error of an option that only check-all takes.
std::string OnlyCheckAllTakesIt(const std::string& option);

// Prints a failure (JSON on stdout with --json, text on stderr otherwise)
// and returns kExitFailure.
int ReportFailure(const Options& options, const std::string& message);

// Says that `command` needs a window system, which this build lacks.
int ReportNoWindowSystem(const Options& options, const std::string& command);

// --version: the host's version and the loaded module's (`module` null:
// it could not be loaded, for `loadError`).
int ReportVersion(const Options& options, const loader::Module* module,
                  const std::string& loadError);

// The commands that every build has; menu and icon are in WindowSystem.h,
// check-all in CheckAll.h.
int RunInfo(const Context& context);
int RunHints(const Context& context);
int RunPay(const Context& context);
int RunSignIn(const Context& context);
int RunCheck(const Context& context);

}  // namespace host
