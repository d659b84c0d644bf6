#include "host/Args.h"

#include <windows.h>
#include <shellapi.h>

#include "host/Output.h"

namespace host {

std::vector<std::wstring> CommandLineArgs() {
  std::vector<std::wstring> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return args;
  for (int i = 0; i < count; ++i) args.emplace_back(argv[i]);
  LocalFree(argv);
  return args;
}

bool ParseArgs(const std::vector<std::wstring>& args, Options* options,
               std::string* error) {
  bool optionsEnded = false;
  bool haveCommand = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    if (!optionsEnded && arg.size() > 1 && arg[0] == L'-') {
      if (arg == L"--") {
        optionsEnded = true;
      } else if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
        options->help = true;
      } else if (arg == L"--json") {
        options->json = true;
      } else if (arg == L"--module") {
        if (i + 1 >= args.size()) {
          *error = "--module needs a PATH";
          return false;
        }
        options->modulePath = args[++i];
      } else if (arg.compare(0, 9, L"--module=") == 0) {
        options->modulePath = arg.substr(9);
      } else {
        *error = "unknown option " + WideToUtf8(arg);
        return false;
      }
      continue;
    }
    if (!haveCommand) {
      options->command = arg;
      haveCommand = true;
    } else {
      options->operands.push_back(arg);
    }
  }
  return true;
}

bool ParseCommandId(const std::wstring& text, unsigned long* id) {
  if (text.empty() || text.size() > 10) return false;
  unsigned long long value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + static_cast<unsigned>(c - L'0');
  }
  if (value > 0xFFFFFFFFull) return false;
  *id = static_cast<unsigned long>(value);
  return true;
}

const char* UsageText() {
  return
      "Usage: vorn-host [--module PATH] [--json] COMMAND [ARGUMENTS]\n"
      "\n"
      "Loads the balance-check module vorn.dll the way a host application does\n"
      "(LoadLibrary, then the nine exports by name) and calls it.\n"
      "\n"
      "Commands:\n"
      "  info                     module name, identifier and description\n"
      "                           (GetModuleInfo)\n"
      "  hints                    login and password field hints and the\n"
      "                           password-recovery page (GetModuleHints)\n"
      "  menu                     the context menu tree with its command ids\n"
      "                           (GetModuleMenu)\n"
      "  pay ID                   runs menu command ID, 40001 to 40007 open a\n"
      "                           payment page in the browser\n"
      "                           (ProcessContextMenuCommand)\n"
      "  signin LOGIN PASSWORD    address and form data for signing in to the\n"
      "                           personal-account pages\n"
      "                           (GetAccountURLAndPostData)\n"
      "  icon FILE.ico            saves the module's 16x16 icon, its 32-bit\n"
      "                           image and mask, as an .ico file\n"
      "                           (GetModuleIcon)\n"
      "  check LOGIN PASSWORD     one balance check: balance, overdraft, the\n"
      "                           two further amounts, tariff and day counts,\n"
      "                           or the module's error text (GetAccountState)\n"
      "\n"
      "Options:\n"
      "  --module PATH            the module to load (default: vorn.dll in the\n"
      "                           folder of vorn-host.exe)\n"
      "  --json                   print one JSON object instead of text:\n"
      "                           {\"ok\":true,...} or {\"ok\":false,\"error\":\"...\"}\n"
      "  -h, --help               this text\n"
      "  --                       ends the options (for a LOGIN that begins\n"
      "                           with '-')\n"
      "\n"
      "LOGIN and PASSWORD are passed to the module in the ANSI code page\n"
      "(1251 on Russian systems). Output is UTF-8.\n"
      "\n"
      "Exit status: 0 success; 1 the module reported a failure (check failed,\n"
      "module not loadable, export missing, icon not saved); 2 usage error.\n";
}

}  // namespace host
