// vorn-host: loads vorn.dll like a host application and runs one command
// against it. See UsageText() in Args.cpp, or run it with --help.
#include <string>

#include "host/Args.h"
#include "host/Commands.h"
#include "host/ModuleLoader.h"
#include "host/Output.h"

namespace {

int UsageError(const std::string& message) {
  host::WriteErr("vorn-host: " + message +
                 "\nTry 'vorn-host --help' for the commands.\n");
  return host::kExitUsage;
}

}  // namespace

int main() {
  using namespace host;
  Options options;
  std::string error;
  if (!ParseArgs(CommandLineArgs(), &options, &error)) return UsageError(error);
  if (options.help) {
    WriteOut(UsageText());
    return kExitOk;
  }
  if (options.command.empty()) return UsageError("no command given");

  const Command* command = FindCommand(options.command);
  if (command == nullptr)
    return UsageError("unknown command '" + WideToUtf8(options.command) + "'");
  if (options.operands.size() != command->operandCount)
    return UsageError(std::string("usage: vorn-host [--module PATH] [--json] ") +
                      command->synopsis);
  Operands operands;
  if (!command->prepare(options.operands, &operands, &error))
    return UsageError(error);

  LoadedModule module;
  if (!module.Load(options.modulePath.empty() ? DefaultModulePath()
                                              : options.modulePath,
                   &error))
    return ReportFailure(options, error);
  return command->run(Context{options, module, operands});
}
