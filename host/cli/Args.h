// The command line of the host: global options, a command and its operands.
#pragma once

#include <string>
#include <vector>

#include "host/history/History.h"

namespace host {

struct Options {
  std::string modulePath;      // --module PATH; empty: the default module
  bool json = false;           // --json
  bool help = false;           // --help / -h / /?
  bool version = false;        // --version / -V
  bool passwordStdin = false;  // --password-stdin
  std::string passwordCommand; // --password-command CMD (check, check-all)
  // check-all alone takes these.
  unsigned jobs = 4;           // --jobs N, 1 to 64
  bool prometheus = false;     // --prometheus
  std::string outputPath;      // --output FILE; empty: standard output
  double minBalance = 0;       // --min-balance AMOUNT
  std::string minBalanceText;  // AMOUNT as given, with ".", for the table
  std::string checkAllOption;  // the first of them given, for messages
  HistoryOptions history;      // the native host's --record and the rest
  std::string command;         // the first word that is not an option
  std::vector<std::string> operands;  // the words after it

  // An AMOUNT is never empty.
  bool HasMinBalance() const { return !minBalanceText.empty(); }
};

// Reads the arguments after argv[0] (UTF-8). Options may come before or
// after the command; "--" ends them. False, with *error set, on a usage
// error; options->command is then still the command, where one was given.
bool ParseArgs(const std::vector<std::string>& args, Options* options,
               std::string* error);

// The value of the option args[*i]: what follows its "=", else the next
// word, to which *i then moves; false when it has none.
bool OptionValue(const std::vector<std::string>& args, size_t* i, std::string* value);

// Reads a command identifier: a decimal number from 0 to 4294967295.
bool ParseCommandId(const std::string& text, unsigned long* id);

// Reads an amount: an optional sign, decimal digits and at most one "." or
// "," (the decimal point as English or Russian writes it), with a digit
// somewhere ("100", "12.50", "12,50", "-5", ".5").
bool ParseAmount(const std::string& text, double* amount);

}  // namespace host
