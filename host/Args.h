// The command line of vorn-host: global options, a command and its operands.
#pragma once

#include <string>
#include <vector>

namespace host {

struct Options {
  std::wstring modulePath;  // --module PATH; empty: vorn.dll beside the exe
  bool json = false;        // --json
  bool help = false;        // --help / -h
  std::wstring command;     // the first word that is not an option
  std::vector<std::wstring> operands;  // the words after it
};

// The program's arguments, argv[0] included, from GetCommandLineW.
std::vector<std::wstring> CommandLineArgs();

// Reads the arguments after argv[0]. Options may come before or after the
// command; "--" ends them. False, with *error set, on a usage error.
bool ParseArgs(const std::vector<std::wstring>& args, Options* options,
               std::string* error);

// Reads a command identifier: a decimal number from 0 to 4294967295.
bool ParseCommandId(const std::wstring& text, unsigned long* id);

// The text of --help.
const char* UsageText();

}  // namespace host
