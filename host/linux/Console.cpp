// Implementation of the console seam for Linux: argv, the standard streams,
// and a password read from the terminal with echo off (HiddenPrompt).
#include "host/terminal/Console.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/linux/HiddenPrompt.h"
#include "host/output/Translation.h"
#include "host/output/Wording.h"

namespace host {
namespace {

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

}  // namespace

const char kProgramName[] = "vorn";
const char kModuleLoading[] = "dlopen";
std::string DefaultModule() {
  return Filled(Translated("libvorn.so.1 in the folder of vorn, else in ../lib or "
                           "../lib/{multiarch} beside it, else the system's"),
                {{"multiarch", VORN_MULTIARCH}});
}
// TRANSLATORS: ends the sentence of --help "everything else is in {manual}".
const char kManual[] = N_("the manual page (man vorn)");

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

// A shell word: as it is when it holds only the usual characters of a file
// name or login, else in single quotes.
std::string CommandWord(const std::string& word) {
  if (word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                             "0123456789_./-+,:@%") == std::string::npos &&
      !word.empty() && word[0] != '-')
    return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool ReadHiddenLine(const std::string& prompt, Secret* utf8) {
  HiddenPrompt hidden(prompt);
  return hidden.Read(utf8);
}

}  // namespace host
