// The help laid out: sections, entries in two columns, paragraphs wrapped
// to the screen by characters, so that a translated text lays out too.
#include "host/cli/Help.h"

#include <vector>

#include "host/cli/HelpTexts.h"
#include "host/history/History.h"
#include "host/output/TextTable.h"
#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/terminal/Console.h"
#include "host/terminal/PasswordCommand.h"
#include "host/terminal/SecretStore.h"

namespace host {
namespace {

constexpr size_t kWidth = 79;
// Names wider than this put their text on the next line.
constexpr size_t kWidestNames = 22;

bool Shows(Shown shown) {
  const bool history = IsHistoryCommand("history");
  return shown == Shown::kAlways || (shown == Shown::kWithHistory) == history;
}

// A text of HelpTexts.cpp in the chosen language, its places filled in.
std::string Fill(const char* text, const std::string& command) {
  if (*text == '\0') return "";
  return Filled(Translated(text), {{"program", kProgramName},
                                   {"command", command},
                                   {"module", DefaultModule()},
                                   {"loading", kModuleLoading},
                                   {"manual", Translated(kManual)},
                                   {"store", Translated(kSecretStoreName)},
                                   {"storeNote", Translated(kSecretStoreHelp)},
                                   {"shell", kPasswordCommandShell},
                                   {"passwordCommand", kPasswordCommandExample},
                                   {"seconds", std::to_string(kPasswordCommandSeconds)}});
}

// The words of `line`; with `groups`, a bracketed group such as
// "[--json | --prometheus]" is one word.
std::vector<std::string> Words(const std::string& line, bool groups) {
  std::vector<std::string> words(1);
  int depth = 0;
  for (char c : line) {
    if (c == ' ' && depth == 0) {
      if (!words.back().empty()) words.emplace_back();
      continue;
    }
    if (groups) depth += c == '[' ? 1 : c == ']' ? -1 : 0;
    words.back() += c;
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// `line` in lines of at most kWidth columns, the first beginning at column
// `start`, the others indented to column `indent`; each ends in a line break.
std::string Wrapped(const std::string& line, size_t start, size_t indent, bool groups = false) {
  std::string text;
  size_t column = start;
  bool first = true;
  for (const std::string& word : Words(line, groups)) {
    const size_t width = TextWidth(word);
    if (!first && column + 1 + width > kWidth) {
      text += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (!first) {
      text += ' ';
      ++column;
    }
    text += word;
    column += width;
    first = false;
  }
  return text + "\n";
}

// A text: its example lines as they stand, the rest wrapped; then a blank
// line. An empty text (a sentence that this build lacks) gives nothing.
std::string Paragraph(const char* text, const std::string& command) {
  const std::string filled = Fill(text, command);
  if (filled.empty()) return "";
  std::string out;
  size_t at = 0;
  while (at <= filled.size()) {
    size_t end = filled.find('\n', at);
    if (end == std::string::npos) end = filled.size();
    const std::string line = filled.substr(at, end - at);
    out += line.compare(0, 1, " ") == 0 ? line + "\n" : Wrapped(line, 0, 0);
    at = end + 1;
  }
  return out + "\n";
}

std::string Paragraphs(const std::vector<HelpText>& texts, const std::string& command) {
  std::string out;
  for (const HelpText& t : texts) {
    if (Shows(t.shown)) out += Paragraph(t.text, command);
  }
  return out;
}

// A titled list: each entry's names two columns in, its text beside them
// in a column of its own.
std::string Entries(const char* title, const std::vector<HelpEntry>& entries,
                    const std::string& command) {
  std::vector<const HelpEntry*> shown;
  size_t widest = 0;
  for (const HelpEntry& e : entries) {
    if (!Shows(e.shown)) continue;
    shown.push_back(&e);
    const size_t width = TextWidth(e.names);
    if (width <= kWidestNames && width > widest) widest = width;
  }
  if (shown.empty()) return "";
  const size_t column = 2 + widest + 2;
  std::string out = std::string(Translated(title)) + "\n";
  for (const HelpEntry* e : shown) {
    std::string line = "  " + std::string(e->names);
    if (TextWidth(line) + 2 > column) {
      line += "\n" + std::string(column, ' ');
    } else {
      line += std::string(column - TextWidth(line), ' ');
    }
    out += line + Wrapped(Fill(e->text, command), column, column);
  }
  return out + "\n";
}

// The forms: "Usage: " before the first, each continued under its operands.
std::string Usage(const std::vector<HelpText>& forms, const std::string& command) {
  const std::string title = Translated(kUsageTitle);
  const size_t start = TextWidth(title);
  std::string out;
  for (const HelpText& form : forms) {
    if (!Shows(form.shown)) continue;
    const std::string line = Fill(form.text, command);
    const std::vector<std::string> words = Words(line, true);
    // Under the command's first operand, or under the program's first
    // option where no command comes first.
    const bool named = words.size() > 2 && words[1][0] != '[';
    const size_t indent = start + TextWidth(words[0]) + 1 + (named ? TextWidth(words[1]) + 1 : 0);
    out += (out.empty() ? title : std::string(start, ' ')) + Wrapped(line, start, indent, true);
  }
  return out + "\n";
}

const CommandHelpTexts* FindHelp(const std::string& command) {
  for (const CommandHelpTexts& help : kCommandHelp) {
    if (command == help.name && Shows(help.shown)) return &help;
  }
  return nullptr;
}

}  // namespace

std::string OverviewHelp() {
  std::vector<HelpEntry> commands;
  for (const CommandHelpTexts& help : kCommandHelp)
    commands.push_back({help.name, help.summary, help.shown});
  std::string text = Usage(kOverviewUsage, "") + Paragraph(kOverviewAbout, "") +
                     Entries(kCommandsTitle, commands, "") +
                     Entries(kOptionsTitle, kCommonOptions, "") + Paragraph(kOverviewEnd, "");
  text.pop_back();  // no blank line at the end
  return text;
}

bool CommandHelp(const std::string& command, std::string* text) {
  const CommandHelpTexts* help = FindHelp(command);
  if (help == nullptr) return false;
  *text = Usage(help->usage, command) + Paragraphs(help->about, command) +
          Entries(kOptionsTitle, help->options, command) + Paragraphs(help->notes, command) +
          Entries(kExitStatusTitle, help->exitStatus, command);
  text->pop_back();
  return true;
}

std::string UsageMessage(const std::vector<std::string>& forms) {
  const std::string first = Filled(Translated("usage: {synopsis}"), {{"synopsis", forms[0]}});
  // Later forms stand under the first one's synopsis.
  const size_t indent = TextWidth(first) - TextWidth(forms[0]);
  std::string text = first;
  for (size_t i = 1; i < forms.size(); ++i) text += "\n" + std::string(indent, ' ') + forms[i];
  return text;
}

std::string HelpPointer(const std::string& command) {
  return Fill(FindHelp(command) != nullptr ? kCommandHelpPointer : kCommandsPointer, command);
}

}  // namespace host
