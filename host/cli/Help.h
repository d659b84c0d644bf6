// The host's help, by command, as --help, COMMAND --help and help [COMMAND]
// print it, and the pointer to it that ends a usage error.
#pragma once

#include <string>
#include <vector>

namespace host {

// The overview: the forms, the commands with a line each, the common
// options, and where the rest is. It fits one screen.
std::string OverviewHelp();

// The help of `command`: its synopsis, what it does, its options and its
// exit status. False when this build has no such command.
bool CommandHelp(const std::string& command, std::string* text);

// The message of a usage error that gives the synopsis: "usage: " and the
// first of `forms`, the others on lines of their own under it.
std::string UsageMessage(const std::vector<std::string>& forms);

// The line that ends a usage error: where the help of `command` is, or,
// when it names no command of this build, where the commands are.
std::string HelpPointer(const std::string& command);

}  // namespace host
