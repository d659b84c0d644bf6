// Implementation of the console seam for Linux: argv, the standard streams,
// and a password read from the terminal with echo off (termios).
#include "host/Console.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>

namespace host {
namespace {

// The terminal settings to put back when a hidden read is interrupted.
struct termios hiddenSaved;
volatile sig_atomic_t hiddenActive = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Echo back on, then the signal's default action ends the process.
void RestoreEcho(int signal) {
  if (hiddenActive) tcsetattr(STDIN_FILENO, TCSAFLUSH, &hiddenSaved);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void Write(FILE* stream, const std::string& utf8) {
  fwrite(utf8.data(), 1, utf8.size(), stream);
  fflush(stream);
}

// Reads bytes up to the end of the line; false at end of input before any.
bool ReadTerminalLine(std::string* line) {
  line->clear();
  bool any = false;
  char c;
  while (read(STDIN_FILENO, &c, 1) == 1) {
    any = true;
    if (c == '\n') break;
    line->push_back(c);
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

}  // namespace

const char kProgramName[] = "vorn";
const char kModuleLoading[] = "dlopen";
const char kDefaultModule[] =
    "libvorn.so.1 in the folder of vorn, else\n"
    "                           in ../lib beside it, else the system's";

void StartConsole() {}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void WriteOut(const std::string& utf8) { Write(stdout, utf8); }
void WriteErr(const std::string& utf8) { Write(stderr, utf8); }

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool ReadHiddenLine(const std::string& prompt, std::string* utf8) {
  struct termios settings;
  if (tcgetattr(STDIN_FILENO, &settings) != 0) return false;
  hiddenSaved = settings;
  hiddenActive = 1;
  struct sigaction restore = {};
  restore.sa_handler = RestoreEcho;
  struct sigaction previous[std::size(kEndingSignals)];
  for (size_t i = 0; i < std::size(kEndingSignals); ++i)
    sigaction(kEndingSignals[i], &restore, &previous[i]);
  // Lines as usual, but no echo; the Enter that ends the line still shows.
  // Echo goes off before the prompt shows, so that nothing typed after it
  // shows (what was typed before it is dropped).
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  settings.c_lflag |= ECHONL | ICANON;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings);
  WriteErr(prompt);
  const bool read = ReadTerminalLine(utf8);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &hiddenSaved);
  hiddenActive = 0;
  for (size_t i = 0; i < std::size(kEndingSignals); ++i)
    sigaction(kEndingSignals[i], &previous[i], nullptr);
  return read;
}

}  // namespace host
