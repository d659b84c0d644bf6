// The host's command line: option parsing, operand forms and the --help text.
#include "host/Args.h"

#include "host/Console.h"

namespace host {

// Walks the arguments once from index 1, because args[0] is the program itself, and fills *options
// as it goes, so after a false return it may hold part of the line. "check --json 123" gives the
// command "check", json set and one operand, "123". A line without a command still returns true
// with the command left empty, so the caller has to test for that.
bool ParseArgs(const std::vector<std::string>& args, Options* options,
               std::string* error) {
  bool optionsEnded = false;
  bool haveCommand = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" or an empty argument is an ordinary word. Anything longer that starts with '-' is
    // read as an option, even after the command, until "--" has been seen.
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        // The first "--" is dropped; a second one is then an ordinary word.
        optionsEnded = true;
      } else if (arg == "--help" || arg == "-h") {
        options->help = true;
      } else if (arg == "--json") {
        options->json = true;
      } else if (arg == "--password-stdin") {
        options->passwordStdin = true;
      } else if (arg == "--module") {
        if (i + 1 >= args.size()) {
          *error = "--module needs a PATH";
          return false;
        }
        // Takes the next argument whatever it looks like, so "--module --json" makes "--json" the
        // path. The increment keeps the loop from reading the path again as the command.
        options->modulePath = args[++i];
      } else if (arg.compare(0, 9, "--module=") == 0) {
        // The prefix "--module=" is 9 characters long; with nothing after it the path becomes
        // empty.
        options->modulePath = arg.substr(9);
      } else {
        *error = "unknown option " + arg;
        return false;
      }
      continue;
    }
    // Once a command has been read, "/?" is an operand like any other, so it can still be passed
    // as a password.
    if (!optionsEnded && !haveCommand && arg == "/?") {
      options->help = true;  // the Windows form of --help, in place of a command
    } else if (!haveCommand) {
      options->command = arg;
      haveCommand = true;
    } else {
      options->operands.push_back(arg);
    }
  }
  return true;
}

// Accepts digits alone: a sign, a space or a hex prefix is refused. *id is written only on
// success.
bool ParseCommandId(const std::string& text, unsigned long* id) {
  // Ten digits are enough for 4294967295 and keep the sum below far from overflowing 64 bits.
  // Leading zeros count too, so an eleven-character "00000000001" is refused.
  if (text.empty() || text.size() > 10) return false;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  // Ten digits can still exceed 32 bits: 4294967295 passes, 4294967296 does not. Without this test
  // the cast would cut the value where unsigned long has 32 bits, as on Windows.
  if (value > 0xFFFFFFFFull) return false;
  *id = static_cast<unsigned long>(value);
  return true;
}

// Neighbouring literals are joined before any + applies, and the leading "Usage: " + name makes
// the left side a std::string, so the later pieces can be plain literals. The option list here is
// kept in step with ParseArgs by hand.
std::string UsageText() {
  const std::string name = kProgramName;
  return
      "Usage: " + name + " [--module PATH] [--json] [--password-stdin] COMMAND [ARGUMENTS]\n"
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
      "                           or the module's error text (GetAccountState)\n"
      "\n"
      "Options:\n"
      "  --module PATH            the module file to load; by default\n"
      "                           " + kDefaultModule + "\n"
      "  --json                   print one JSON object instead of text:\n"
      "                           {\"ok\":true,...} or {\"ok\":false,\"error\":\"...\"}\n"
      "  --password-stdin         read the password from the first line of\n"
      "                           standard input (its line end is dropped)\n"
      "  -h, --help               this text\n"
      "  --                       ends the options (for a LOGIN that begins\n"
      "                           with '-')\n"
      "\n"
      "Passwords: a PASSWORD on the command line is visible to the other users\n"
      "of the machine (in the list of processes); keep it for scripts that\n"
      "cannot do otherwise. Safe forms:\n"
      "  printf '%s\\n' \"$PASSWORD\" | " + name + " check LOGIN --password-stdin\n"
      "  " + name + " check LOGIN        (on a terminal: asks, without echo)\n"
      "\n"
      "LOGIN and PASSWORD are passed to the module in its code page, 1251 (on\n"
      "Windows: the system's ANSI code page). Input and output are UTF-8.\n"
      "\n"
      "Exit status: 0 success; 1 the module reported a failure (check failed,\n"
      "module not loadable, export missing, icon not saved, no window system);\n"
      "2 usage error.\n";
}

}  // namespace host
