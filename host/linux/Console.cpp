// Implementation of the console seam for Linux: argv, the standard streams,
// and a password read from the terminal with echo off (termios).
#include "host/Console.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// errno of the first write to standard output that failed; 0: none did.
int stdoutError = 0;

// False, with errno set, when not every byte reached the stream's file.
bool Write(FILE* stream, const std::string& utf8) {
  const bool whole = fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
  const int writeError = errno;
  const bool flushed = fflush(stream) == 0;
  if (!whole) errno = writeError;
  return whole && flushed;
}

// A closed standard stream gets /dev/null, opened for the other direction:
// reading from it or writing to it fails as on the closed descriptor.
void HoldIfClosed(int fd, int flags) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  const int held = open("/dev/null", flags | O_CLOEXEC);
  if (held >= 0 && held != fd) {
    dup2(held, fd);
    close(held);
  }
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

void StartConsole() {
  HoldIfClosed(STDIN_FILENO, O_WRONLY);
  HoldIfClosed(STDOUT_FILENO, O_RDONLY);
  HoldIfClosed(STDERR_FILENO, O_RDONLY);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void WriteOut(const std::string& utf8) {
  if (!Write(stdout, utf8) && stdoutError == 0) stdoutError = errno ? errno : EIO;
}

void WriteErr(const std::string& utf8) { Write(stderr, utf8); }

OutputState StdoutState(std::string* reason) {
  if (stdoutError == 0) return OutputState::kWritten;
  if (stdoutError == EPIPE) return OutputState::kReaderGone;
  *reason = std::strerror(stdoutError);
  return OutputState::kFailed;
}

void EndForGoneReader() {
  // SIGPIPE was ignored, or the write would not have returned: end by it
  // all the same, as a tool whose output is cut off does.
  signal(SIGPIPE, SIG_DFL);
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
  raise(SIGPIPE);
}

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
