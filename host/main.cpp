// The command-line host: loads the module like a host application and runs
// one command against it. vorn-host.exe on Windows, vorn on Linux; see
// cli/HelpTexts.cpp, or run it with --help.
#include <string>
#include <vector>

#include "host/cli/Args.h"
#include "host/check/CheckAll.h"
#include "host/cli/Commands.h"
#include "host/cli/Help.h"
#include "host/terminal/Console.h"
#include "host/history/History.h"
#include "host/loader/ModuleExports.h"
#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/terminal/Password.h"
#include "host/terminal/PasswordStoreCommand.h"
#include "host/terminal/Secret.h"
#include "host/cli/WindowSystem.h"

namespace {

using namespace host;

// The message, and where the help of `command` is (or the commands, when
// it names none).
int UsageError(const std::string& message, const std::string& command) {
  WriteMessage(message);
  WriteErr(HelpPointer(command) + "\n");
  return kExitUsage;
}

std::string UnknownCommand(const std::string& name) {
  return Filled(Translated("unknown command '{command}'"), {{"command", name}});
}

// The module that runs a command, never freed: the process's end frees it.
// Freeing it just before the end would only add work, and under Wine it
// is harmful: the DLL closes its pool of checks when it is freed, and a
// process that ends while that pool's threads are still ending is killed
// by SIGSEGV now and then (measured: 6 of 320 check-all runs, eight at
// once; none of 960 with the module kept).
loader::Module& ModuleKeptToTheEnd() {
  static loader::Module* const module = new loader::Module;
  return *module;
}

// The options that `command` does not take; false with *error.
bool CheckOptions(const Command& command, const Options& options,
                  std::string* error) {
  const std::string name = command.name;
  if (options.passwordStdin && !command.takesPassword) {
    *error = Filled(Translated("--password-stdin: {command} takes no password"),
                    {{"command", name}});
    return false;
  }
  if (!options.passwordCommand.empty() && name != "check" && name != kCheckAllName) {
    *error = Translated("--password-command: only check and check-all take it");
    return false;
  }
  if (!options.checkAllOption.empty() && name != kCheckAllName) {
    *error = OnlyCheckAllTakesIt(options.checkAllOption);
    return false;
  }
  return CheckHistoryOptions(options, error);
}

// Checks the operands of `command` against its synopsis and converts them,
// the password included: check's, when not given, the one of
// --password-command or of the store. kUsageError or kFailed with *error.
Obtained PrepareOperands(const Command& command, const Options& options,
                         Operands* operands, std::string* error) {
  const std::vector<std::string>& words = options.operands;
  const bool passwordOperand =
      command.takesPassword && words.size() == command.operandCount + 1;
  if (words.size() != command.operandCount && !passwordOperand) {
    *error = UsageMessage({std::string(kProgramName) + " [--module PATH] [--json] " +
                           (command.takesPassword ? "[--password-stdin] " : "") +
                           command.synopsis});
    return Obtained::kUsageError;
  }
  if (!CheckOptions(command, options, error) ||
      !command.prepare(words, operands, error))
    return Obtained::kUsageError;
  if (!command.takesPassword) return Obtained::kYes;
  Secret password;
  const bool check = command.name == std::string("check");
  const Obtained obtained =
      ObtainPassword(options, passwordOperand ? &words.back() : nullptr,
                     check ? &words[0] : nullptr, &password, error);
  if (obtained != Obtained::kYes) return obtained;
  return ToModuleText(kPasswordOperand, password, &operands->password, error)
             ? Obtained::kYes
             : Obtained::kUsageError;
}

// Opens the module of --module, or the default one.
bool OpenModule(const Options& options, loader::Module* module,
                std::string* error) {
  return options.modulePath.empty() ? module->OpenDefault(error)
                                    : module->Open(options.modulePath, error);
}

// The status to exit with once the command has run: a write to standard
// output that failed makes it 1, with a message; a reader that went away
// early ends the program quietly.
int Finished(int status) {
  std::string reason;
  switch (StdoutState(&reason)) {
    case OutputState::kWritten:
      return status;
    case OutputState::kReaderGone:
      EndForGoneReader();
      return kExitFailure;
    case OutputState::kFailed:
      break;
  }
  WriteMessage(Filled(Translated("cannot write standard output: {reason}"),
                      {{"reason", reason}}));
  return kExitFailure;
}

// --help, COMMAND --help and help [COMMAND]: the overview or a command's
// help.
int ShowHelp(const Options& options) {
  std::string topic = options.command;
  if (topic == "help" && !options.operands.empty()) {
    if (options.operands.size() > 1)
      return UsageError(UsageMessage({std::string(kProgramName) + " help [COMMAND]"}), "help");
    topic = options.operands[0];
  } else if (topic == "help" && !options.help) {
    topic.clear();  // help alone is --help
  }
  std::string text;
  if (topic.empty()) {
    text = OverviewHelp();
  } else if (!CommandHelp(topic, &text)) {
    return UsageError(UnknownCommand(topic), "");
  }
  WriteOut(text);
  return Finished(kExitOk);
}

}  // namespace

int main(int argc, char** argv) {
  StartConsole();
  StartTranslation();
  // Passwords may come into memory from here on.
  GuardSecrets();
  const std::vector<std::string> args = ProgramArguments(argc, argv);
  Options options;
  std::string error;
  const bool parsed = ParseArgs(args, &options, &error);
  // JSON, Prometheus text and --output files are for programs: such a run
  // speaks English, since its failures and statuses go into that output;
  // its usage error too, read again for that.
  if (options.json || options.prometheus || !options.outputPath.empty()) {
    UseEnglish();
    Options again;
    if (!parsed) ParseArgs(args, &again, &error);
  }
  if (!parsed) return UsageError(error, options.command);
  if (options.help || options.command == "help") return ShowHelp(options);
  if (options.version) {
    loader::Module module;
    const bool opened = OpenModule(options, &module, &error);
    return Finished(ReportVersion(options, opened ? &module : nullptr, error));
  }
  if (options.command.empty()) return UsageError(Translated("no command given"), "");
  if (IsHistoryCommand(options.command)) {
    const int status = RunHistory(options, &error);
    return error.empty() ? Finished(status) : UsageError(error, options.command);
  }
  if (IsPasswordStoreCommand(options.command)) {
    const int status = RunPasswordStore(options, &error);
    return error.empty() ? Finished(status) : UsageError(error, options.command);
  }

  const Command* command = FindCommand(options.command);
  if (command == nullptr)
    return UsageError(UnknownCommand(options.command), "");
  if (command->needsWindowSystem && !HasWindowSystem())
    return Finished(ReportNoWindowSystem(options, command->name));
  Operands operands;
  switch (PrepareOperands(*command, options, &operands, &error)) {
    case Obtained::kYes:
      break;
    case Obtained::kUsageError:
      return UsageError(error, command->name);
    case Obtained::kFailed:
      return Finished(ReportFailure(options, error));
  }

  loader::Module& module = ModuleKeptToTheEnd();
  if (!OpenModule(options, &module, &error))
    return Finished(ReportFailure(options, error));
  // A host announces itself once after loading and says goodbye before it
  // frees the module; both results are always 0.
  module.Exports().InitModule(0);
  const int status = command->run(Context{options, module, operands});
  module.Exports().UnloadModule();
  return Finished(status);
}
