// The host's command line: option parsing, operand forms and the --help text.
#include "host/cli/Args.h"

#include <cstdlib>

#include "host/terminal/Console.h"
#include "host/output/Files.h"
#include "host/terminal/PasswordCommand.h"
#include "host/terminal/SecretStore.h"

namespace host {
namespace {

constexpr unsigned kMostJobs = 64;

bool StoreModule(const std::string& value, Options* options, std::string*) {
  options->modulePath = value;
  return true;
}

bool StoreJobs(const std::string& value, Options* options, std::string* error) {
  unsigned long jobs = 0;
  if (!ParseCommandId(value, &jobs) || jobs < 1 || jobs > kMostJobs) {
    *error = "--jobs must be a number from 1 to " + std::to_string(kMostJobs) +
             ", not '" + value + "'";
    return false;
  }
  options->jobs = static_cast<unsigned>(jobs);
  return true;
}

bool StoreOutput(const std::string& value, Options* options, std::string* error) {
  if (value.empty()) {
    *error = "--output needs a FILE";
    return false;
  }
  options->outputPath = value;
  return true;
}

bool StorePasswordCommand(const std::string& value, Options* options,
                          std::string* error) {
  if (value.empty()) {
    *error = "--password-command needs a CMD";
    return false;
  }
  options->passwordCommand = value;
  return true;
}

bool StoreMinBalance(const std::string& value, Options* options,
                     std::string* error) {
  if (!ParseAmount(value, &options->minBalance)) {
    *error = "--min-balance must be an amount such as 100 or 12.50, not '" +
             value + "'";
    return false;
  }
  options->minBalanceText = value;
  return true;
}

// The options that take a value, as "NAME VALUE" or "NAME=VALUE".
struct ValueOption {
  const char* name;
  const char* value;  // what it needs, for the message when it is missing
  bool checkAllOnly;
  bool (*store)(const std::string& value, Options* options, std::string* error);
};

const ValueOption kValueOptions[] = {
    {"--module", "a PATH", false, StoreModule},
    {"--jobs", "a number N", true, StoreJobs},
    {"--output", "a FILE", true, StoreOutput},
    {"--min-balance", "an AMOUNT", true, StoreMinBalance},
    {"--password-command", "a CMD", false, StorePasswordCommand},
};

// Reads the option at args[*i] (which begins with "-"), and its value from
// the next word when it takes one; false with *error on a usage error.
bool ReadOption(const std::vector<std::string>& args, size_t* i,
                Options* options, std::string* error) {
  const std::string& arg = args[*i];
  const size_t equals = arg.find('=');
  const std::string name = arg.substr(0, equals);
  for (const ValueOption& option : kValueOptions) {
    if (name != option.name) continue;
    if (option.checkAllOnly && options->checkAllOption.empty())
      options->checkAllOption = option.name;
    if (equals != std::string::npos)
      return option.store(arg.substr(equals + 1), options, error);
    if (*i + 1 >= args.size()) {
      *error = std::string(option.name) + " needs " + option.value;
      return false;
    }
    return option.store(args[++*i], options, error);
  }
  if (arg == "--help" || arg == "-h") {
    options->help = true;
  } else if (arg == "--version" || arg == "-V") {
    options->version = true;
  } else if (arg == "--json") {
    options->json = true;
  } else if (arg == "--password-stdin") {
    options->passwordStdin = true;
  } else if (arg == "--prometheus") {
    options->prometheus = true;
    if (options->checkAllOption.empty()) options->checkAllOption = arg;
  } else {
    const int read = ReadHistoryOption(args, i, &options->history, error);
    if (read == 0) *error = "unknown option " + arg;
    return read > 0;
  }
  return true;
}

}  // namespace

bool ParseArgs(const std::vector<std::string>& args, Options* options,
               std::string* error) {
  bool optionsEnded = false;
  bool haveCommand = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (!ReadOption(args, &i, options, error)) return false;
    } else if (!optionsEnded && !haveCommand && arg == "/?") {
      options->help = true;  // the Windows form of --help, in place of a command
    } else if (!haveCommand) {
      options->command = arg;
      haveCommand = true;
    } else {
      options->operands.push_back(arg);
    }
  }
  if (options->json && options->prometheus) {
    *error = "--json and --prometheus cannot be given together";
    return false;
  }
  if (options->passwordStdin && !options->passwordCommand.empty()) {
    *error = "--password-stdin and --password-command cannot be given together";
    return false;
  }
  return true;
}

bool ParseCommandId(const std::string& text, unsigned long* id) {
  if (text.empty() || text.size() > 10) return false;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 0xFFFFFFFFull) return false;
  *id = static_cast<unsigned long>(value);
  return true;
}

bool ParseAmount(const std::string& text, double* amount) {
  size_t at = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  bool digit = false, point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  // The host never sets a locale, so strtod reads "." as the decimal point.
  *amount = std::strtod(text.c_str(), nullptr);
  return true;
}

std::string UsageText() {
  const std::string name = kProgramName;
  return
      "Usage: " + name + " [--module PATH] [--json] [--password-stdin] COMMAND [ARGUMENTS]\n"
      "       " + name + " check-all FILE [--jobs N] [--json | --prometheus]\n"
      "                 [--output FILE] [--min-balance AMOUNT]\n"
      "                 [--password-command CMD]\n"
      "       " + name + " password set LOGIN [--password-stdin] | delete LOGIN | list\n" +
      kHistorySynopsis +
      "\n"
      "Loads the balance-check module the way a host application does\n"
      "(" + kModuleLoading + ", then the nine exports by name) and calls it.\n"
      "\n"
      "Commands:\n"
      "  info                     module name, identifier and description\n"
      "                           (GetModuleInfo)\n"
      "  hints                    login and password field hints and the\n"
      "                           password-recovery page (GetModuleHints)\n"
      "  menu                     the context menu tree with its command ids\n"
      "                           (GetModuleMenu; Windows only)\n"
      "  pay ID                   runs menu command ID, 40001 to 40007 open a\n"
      "                           payment page in the browser\n"
      "                           (ProcessContextMenuCommand)\n"
      "  signin LOGIN [PASSWORD]  address and form data for signing in to the\n"
      "                           personal-account pages, the password's value\n"
      "                           masked (GetAccountURLAndPostData)\n"
      "  icon FILE.ico            saves the module's 16x16 icon, its 32-bit\n"
      "                           image and mask, as an .ico file\n"
      "                           (GetModuleIcon; Windows only)\n"
      "  check LOGIN [PASSWORD]   one balance check: balance, overdraft, the\n"
      "                           two further amounts, tariff and day counts,\n"
      "                           or the module's error text (GetAccountState);\n"
      "                           without PASSWORD, the one stored for LOGIN\n"
      "  check-all FILE           checks every account of FILE, several at once,\n"
      "                           and writes one result an account in the order\n"
      "                           of FILE: a table, JSON Lines or Prometheus\n"
      "                           text. FILE holds LOGIN<TAB>PASSWORD lines in\n"
      "                           UTF-8, or LOGIN lines for stored passwords\n"
      "                           (blank lines and lines that begin with # are\n"
      "                           skipped)" + kAccountsFileRule + "\n"
      "  password set LOGIN       stores a password for LOGIN (asked twice\n"
      "                           without echo, or --password-stdin) in\n"
      "                           " + kSecretStoreName + "\n"
      "  password delete LOGIN    removes the password stored for LOGIN\n"
      "  password list            the logins that have a password stored (never\n"
      "                           a password)\n" +
      kHistoryCommandHelp +
      "\n"
      "Options:\n"
      "  --module PATH            the module file to load; by default\n"
      "                           " + kDefaultModule + "\n"
      "  --json                   print one JSON object instead of text:\n"
      "                           {\"ok\":true,...} or {\"ok\":false,\"error\":\"...\"};\n"
      "                           check-all: one a line, with \"login\" and\n"
      "                           \"seconds\" added\n"
      "  --password-stdin         read the password from the first line of\n"
      "                           standard input (its line end is dropped)\n"
      "  --password-command CMD   check, check-all: for each LOGIN without a\n"
      "                           password, run CMD (" + kPasswordCommandShell + ") with the\n"
      "                           login in the variable VORN_LOGIN, and take the\n"
      "                           first line it prints; one at a time, each\n"
      "                           within " + std::to_string(kPasswordCommandSeconds) + " seconds\n"
      "  --jobs N                 check-all: check N accounts at once, 1 to 64\n"
      "                           (default 4)\n"
      "  --prometheus             check-all: write the Prometheus text format,\n"
      "                           for node_exporter's textfile collector\n"
      "  --output FILE            check-all: write to a new file beside FILE and\n"
      "                           rename it over FILE once it is whole\n"
      "  --min-balance AMOUNT     check-all: mark the accounts whose balance is\n"
      "                           below AMOUNT (e.g. 100 or 12.50), and exit\n"
      "                           with 3 when that is all that is wrong\n" +
      kHistoryOptionsHelp +
      "  -V, --version            the version of " + name + " and of the module it\n"
      "                           loads (with --module: of that file)\n"
      "  -h, --help               this text\n"
      "  --                       ends the options (for a LOGIN that begins\n"
      "                           with '-')\n"
      "\n"
      "Passwords: a PASSWORD on the command line is visible to the other users\n"
      "of the machine (in the list of processes); keep it for scripts that\n"
      "cannot do otherwise. Safe forms:\n"
      "  printf '%s\\n' \"$PASSWORD\" | " + name + " check LOGIN --password-stdin\n"
      "  " + name + " check LOGIN        (on a terminal: asks, without echo)\n"
      "  " + name + " password set LOGIN (once; then check LOGIN and the line\n"
      "                           LOGIN of an accounts file need no password)\n"
      "  " + name + " check-all FILE --password-command\n"
      "      " + kPasswordCommandExample + "\n" +
      kSecretStoreHelp +
      "\n"
      "LOGIN and PASSWORD are passed to the module in its code page, 1251 (on\n"
      "Windows: the system's ANSI code page). Input and output are UTF-8.\n"
      "\n"
      "No password is ever printed: not in output, messages or progress.\n"
      "\n"
      "Exit status: 0 success; 1 the module reported a failure (check failed,\n"
      "module not loadable, export missing, icon not saved, no window system,\n"
      "standard output not written, the password command failed, the store\n"
      "could not be used; check-all: any check or line failed, FILE not read\n"
      "or refused, output not written; password: nothing stored to delete, the\n"
      "two passwords typed differ); 2 usage error; 3 check-all:\n"
      "every check succeeded, but a balance is below --min-balance" + kHistoryExitHelp + ".\n";
}

}  // namespace host
