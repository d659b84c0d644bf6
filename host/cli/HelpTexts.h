// The texts of the host's help, each a whole text in one place, and the
// builds that show it. Help.cpp lays them out.
//
// In a text, {program} stands for the program's name, {command} for the
// command whose help it is, {module} for where the module is found by
// default, {loading} for how it is loaded and {manual} for where the whole
// guide is (host/terminal/Console.h). A line of a text that begins with a
// space is printed as it stands (an example); every other line is a
// paragraph, wrapped to the screen.
#pragma once

#include <vector>

namespace host {

// Which builds show a piece of help: the one with the balance history (the
// native vorn) or the one without (vorn-host.exe), or both.
enum class Shown { kAlways, kWithHistory, kWithoutHistory };

struct HelpText {
  const char* text;
  Shown shown = Shown::kAlways;
};

// An option, or a command in the overview: its names with their value
// ("--jobs N", "-V, --version") and what it does.
struct HelpEntry {
  const char* names;
  const char* text;
  Shown shown = Shown::kAlways;
};

struct CommandHelpTexts {
  const char* name;
  const char* summary;            // its line in the overview
  Shown shown;
  std::vector<HelpText> usage;    // its forms, one line each
  std::vector<HelpText> about;    // what it does, a paragraph each
  std::vector<HelpEntry> options;
  std::vector<HelpText> notes;    // paragraphs after the options
  std::vector<HelpEntry> exitStatus;  // each status with its meaning
};

// The overview (--help): the forms, what the program does, the common
// options (the commands come from kCommandHelp), and where the rest is.
extern const std::vector<HelpText> kOverviewUsage;
extern const char kOverviewAbout[];
extern const std::vector<HelpEntry> kCommonOptions;
extern const char kOverviewEnd[];

// Each command's help, in the order of the overview.
extern const std::vector<CommandHelpTexts> kCommandHelp;

// The last line of a usage error: where the help of its command is, or the
// list of the commands.
extern const char kCommandHelpPointer[];
extern const char kCommandsPointer[];

// The titles of the sections.
extern const char kUsageTitle[];
extern const char kCommandsTitle[];
extern const char kOptionsTitle[];
extern const char kExitStatusTitle[];

}  // namespace host
