// The console seam: the program's arguments, its output streams, and lines
// read from standard input, as the Windows console (host/windows/Console.cpp)
// or a POSIX terminal (host/linux/Console.cpp) gives them. Every text here
// is UTF-8; bytes that go to a file or pipe, or come from one, are passed
// unchanged.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/Secret.h"

namespace host {

// How this build names itself and its module in messages and its help:
// the program's name, how it loads the module, where it finds it by
// default (in the chosen language), and where the whole guide is (a text
// to translate).
extern const char kProgramName[];
extern const char kModuleLoading[];
std::string DefaultModule();
extern const char kManual[];

// Sets the standard streams up for unchanged bytes; main calls it first.
// On Linux a standard stream that is closed is held by /dev/null, opened
// so that using it fails as before, and no file the program opens can take
// its number.
void StartConsole();

// The program's arguments, argv[0] included: from the command line as the
// system keeps it (Windows, UTF-16) or from argv (POSIX, taken as UTF-8).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Writes to standard output / standard error. A Windows console gets the
// text as characters, whatever its code page; anything else gets the bytes.
// Each write is flushed at once; a failed write to standard output is kept
// for StdoutState.
void WriteOut(const std::string& utf8);
void WriteErr(const std::string& utf8);

// How the writes to standard output went: all of them reached it, its
// reader closed the pipe early, or one failed (*reason: the system's
// reason, e.g. a full disk or a closed file).
enum class OutputState { kWritten, kReaderGone, kFailed };
OutputState StdoutState(std::string* reason);

// Ends the program quietly, as Unix tools end when the reader of their
// output has gone: by SIGPIPE on Linux. Windows has no such signal: it
// returns, and the program exits with 1.
void EndForGoneReader();

// True when standard input is a console or terminal that a person types at.
bool StdinIsTerminal();

// True when standard error is a console or terminal that a person watches.
bool StderrIsTerminal();

// Shows `prompt` on standard error and reads one line from the terminal on
// standard input with echo off, without its line end; echo is on again
// afterwards, also when the program is interrupted. False at end of input.
// Nothing of the line stays behind in the program's buffers.
bool ReadHiddenLine(const std::string& prompt, Secret* utf8);

// An argument as this system's command interpreter reads it back, quoted
// where it holds more than the usual characters of a name: for commands
// that a message proposes ("chmod 600 FILE", "vorn password set LOGIN").
std::string CommandWord(const std::string& word);

}  // namespace host
