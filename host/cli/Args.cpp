// The host's command line: option parsing and operand forms.
#include "host/cli/Args.h"

#include <algorithm>
#include <cstdlib>

#include "host/output/Translation.h"
#include "host/output/Wording.h"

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
    *error = Filled(Translated("--jobs must be a number from 1 to {most}, not '{value}'"),
                    {{"most", std::to_string(kMostJobs)}, {"value", value}});
    return false;
  }
  options->jobs = static_cast<unsigned>(jobs);
  return true;
}

bool StoreOutput(const std::string& value, Options* options, std::string*) {
  options->outputPath = value;
  return true;
}

bool StorePasswordCommand(const std::string& value, Options* options, std::string*) {
  options->passwordCommand = value;
  return true;
}

bool StoreMinBalance(const std::string& value, Options* options,
                     std::string* error) {
  if (!ParseAmount(value, &options->minBalance)) {
    *error = Filled(Translated("--min-balance must be an amount such as 100 or 12.50, not "
                               "'{value}'"),
                    {{"value", value}});
    return false;
  }
  // Kept with ".", which the table writes as the language does.
  options->minBalanceText = value;
  std::replace(options->minBalanceText.begin(), options->minBalanceText.end(), ',', '.');
  return true;
}

// The options that take a value, as "NAME VALUE" or "NAME=VALUE".
struct ValueOption {
  const char* name;
  const char* missing;  // the message when its value is missing
  bool emptyIsMissing;  // an empty value is no value either
  bool checkAllOnly;
  bool (*store)(const std::string& value, Options* options, std::string* error);
};

const ValueOption kValueOptions[] = {
    {"--module", N_("{option} needs a PATH"), false, false, StoreModule},
    {"--jobs", N_("{option} needs a number N"), false, true, StoreJobs},
    {"--output", N_("{option} needs a FILE"), true, true, StoreOutput},
    {"--min-balance", N_("{option} needs an AMOUNT"), false, true, StoreMinBalance},
    {"--password-command", N_("{option} needs a CMD"), true, false, StorePasswordCommand},
};

bool Missing(const ValueOption& option, std::string* error) {
  *error = Filled(Translated(option.missing), {{"option", option.name}});
  return false;
}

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
    std::string value;
    if (!OptionValue(args, i, &value) || (value.empty() && option.emptyIsMissing))
      return Missing(option, error);
    return option.store(value, options, error);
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
    if (read == 0) *error = Filled(Translated("unknown option {option}"), {{"option", arg}});
    return read > 0;
  }
  return true;
}

}  // namespace

bool ParseArgs(const std::vector<std::string>& args, Options* options,
               std::string* error) {
  bool optionsEnded = false;
  bool haveCommand = false;
  bool failed = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      // After a usage error the words are still read, for the command
      // whose help the message points to; the first error is the one told.
      std::string optionError;
      if (!ReadOption(args, &i, options, &optionError) && !failed) {
        *error = optionError;
        failed = true;
      }
    } else if (!optionsEnded && !haveCommand && arg == "/?") {
      options->help = true;  // the Windows form of --help, in place of a command
    } else if (!haveCommand) {
      options->command = arg;
      haveCommand = true;
    } else {
      options->operands.push_back(arg);
    }
  }
  if (failed) return false;
  if (options->json && options->prometheus) {
    *error = Translated("--json and --prometheus cannot be given together");
    return false;
  }
  if (options->passwordStdin && !options->passwordCommand.empty()) {
    *error = Translated("--password-stdin and --password-command cannot be given together");
    return false;
  }
  return true;
}

bool OptionValue(const std::vector<std::string>& args, size_t* i, std::string* value) {
  const std::string& arg = args[*i];
  const size_t equals = arg.find('=');
  if (equals != std::string::npos) {
    *value = arg.substr(equals + 1);
  } else if (*i + 1 < args.size()) {
    *value = args[++*i];
  } else {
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
    } else if ((c == '.' || c == ',') && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  // The host never sets LC_NUMERIC, so strtod reads "." as the decimal
  // point.
  std::string number = text;
  std::replace(number.begin(), number.end(), ',', '.');
  *amount = std::strtod(number.c_str(), nullptr);
  return true;
}

}  // namespace host
