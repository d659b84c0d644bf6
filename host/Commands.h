// The commands of vorn-host. main() parses the command line, looks the
// command up here, checks and converts its operands (usage errors happen
// before the module is loaded), loads the module and runs the command.
#pragma once

#include <string>
#include <vector>

#include "host/Args.h"
#include "host/ModuleLoader.h"

namespace host {

enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// A command's operands, checked and converted.
struct Operands {
  std::string login;     // ANSI code page, for the module
  std::string password;  // ANSI code page, for the module
  unsigned long commandId = 0;
  std::wstring file;
};

struct Context {
  const Options& options;
  const LoadedModule& module;
  const Operands& operands;
};

struct Command {
  const wchar_t* name;
  const char* synopsis;  // e.g. "check LOGIN PASSWORD"
  size_t operandCount;
  // Checks and converts the operands; false with *error on a usage error.
  bool (*prepare)(const std::vector<std::wstring>& words, Operands* operands,
                  std::string* error);
  int (*run)(const Context& context);
};

// The command called `name`, or null.
const Command* FindCommand(const std::wstring& name);

// Prints a failure (JSON on stdout with --json, text on stderr otherwise)
// and returns kExitFailure.
int ReportFailure(const Options& options, const std::string& message);

// Prints one JSON value on stdout, followed by a line break.
void PrintJson(const std::string& json);

// The commands, one per export area.
int RunInfo(const Context& context);
int RunHints(const Context& context);
int RunMenu(const Context& context);
int RunPay(const Context& context);
int RunSignIn(const Context& context);
int RunIcon(const Context& context);
int RunCheck(const Context& context);

}  // namespace host
