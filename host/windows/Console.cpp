// Implementation of the console seam for Windows: GetCommandLineW,
// WriteConsoleW, and a password read from the console with echo off.
#include "host/terminal/Console.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/output/Translation.h"
#include "host/windows/SystemError.h"
#include "host/windows/Wide.h"

namespace host {
namespace {

// The console input mode to put back when a hidden read is interrupted.
HANDLE hiddenInput = nullptr;
DWORD hiddenInputMode = 0;

// Runs on the system's thread for Ctrl+C and Ctrl+Break: echo back on, then
// the default handler ends the process.
BOOL WINAPI RestoreEcho(DWORD) {
  if (hiddenInput != nullptr) SetConsoleMode(hiddenInput, hiddenInputMode);
  return FALSE;
}

bool IsConsole(HANDLE handle, DWORD* mode) {
  return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
         GetConsoleMode(handle, mode);
}

// The first write to standard output that failed: its reason, and whether
// it was a pipe whose reader had gone.
bool stdoutFailed = false;
bool stdoutReaderGone = false;
std::string stdoutReason;

// False, with *reason set, when not every byte or character reached the
// console or file.
bool Write(DWORD which, FILE* stream, const std::string& utf8,
           std::string* reason, bool* readerGone) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (IsConsole(handle, &mode)) {
    fflush(stream);
    const std::wstring wide = Utf8ToWide(utf8);
    DWORD written = 0;
    if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                      &written, nullptr) &&
        written == wide.size())
      return true;
    *reason = SystemErrorText(GetLastError());
    return false;
  }
  _doserrno = 0;
  const bool whole = fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
  const int writeError = errno;
  const bool flushed = fflush(stream) == 0;
  if (whole && flushed) return true;
  const int error = whole ? errno : writeError;
  // A pipe without its reader: the runtime calls the system's code
  // (ERROR_PIPE_NOT_CONNECTED under Wine, measured) EINVAL, so the code
  // itself is looked at.
  *readerGone = error == EPIPE || _doserrno == ERROR_PIPE_NOT_CONNECTED ||
                _doserrno == ERROR_NO_DATA || _doserrno == ERROR_BROKEN_PIPE;
  *reason = std::strerror(error ? error : EIO);
  return false;
}

// Reads console characters up to the end of the line (Enter gives CR LF),
// wiping the buffer that they pass through.
bool ReadConsoleLine(HANDLE input, WideSecret* line) {
  line->clear();
  for (;;) {
    wchar_t buffer[256];
    DWORD read = 0;
    const bool ok = ReadConsoleW(input, buffer, 256, &read, nullptr) && read > 0;
    if (ok) line->append(buffer, read);
    SecureZeroMemory(buffer, sizeof buffer);
    if (!ok) return !line->empty();
    const size_t cr = line->find(L'\r'), lf = line->find(L'\n');
    const size_t end = cr < lf ? cr : lf;
    if (end != WideSecret::npos) {
      line->resize(end);
      return true;
    }
  }
}

}  // namespace

const char kProgramName[] = "vorn-host";
const char kModuleLoading[] = "LoadLibrary";
std::string DefaultModule() { return Translated("vorn.dll in the folder of vorn-host.exe"); }
// TRANSLATORS: ends the sentence of --help "everything else is in {manual}".
const char kManual[] = N_("the manual, vorn.html beside vorn-host.exe");

void StartConsole() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return args;
  for (int i = 0; i < count; ++i) args.push_back(WideToUtf8(argv[i]));
  LocalFree(argv);
  return args;
}

void WriteOut(const std::string& utf8) {
  std::string reason;
  bool readerGone = false;
  if (Write(STD_OUTPUT_HANDLE, stdout, utf8, &reason, &readerGone) || stdoutFailed)
    return;
  stdoutFailed = true;
  stdoutReaderGone = readerGone;
  stdoutReason = reason;
}

void WriteErr(const std::string& utf8) {
  std::string reason;
  bool readerGone = false;
  Write(STD_ERROR_HANDLE, stderr, utf8, &reason, &readerGone);
}

OutputState StdoutState(std::string* reason) {
  if (!stdoutFailed) return OutputState::kWritten;
  if (stdoutReaderGone) return OutputState::kReaderGone;
  *reason = stdoutReason;
  return OutputState::kFailed;
}

void EndForGoneReader() {}

bool StdinIsTerminal() {
  DWORD mode = 0;
  return IsConsole(GetStdHandle(STD_INPUT_HANDLE), &mode);
}

bool StderrIsTerminal() {
  DWORD mode = 0;
  return IsConsole(GetStdHandle(STD_ERROR_HANDLE), &mode);
}

// As CommandLineToArgvW reads it back: in double quotes when it holds a
// space or a character that cmd.exe would take for its own, a quote inside
// written \".
std::string CommandWord(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\"&|<>^%!()") == std::string::npos)
    return word;
  std::string quoted = "\"";
  for (char c : word) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
  return quoted + "\"";
}

bool ReadHiddenLine(const std::string& prompt, Secret* utf8) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!IsConsole(input, &mode)) return false;
  hiddenInput = input;
  hiddenInputMode = mode;
  SetConsoleCtrlHandler(RestoreEcho, TRUE);
  // Echo off before the prompt shows, so that nothing typed after it shows.
  SetConsoleMode(input, (mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) &
                            ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  WriteErr(prompt);
  WideSecret line;
  const bool read = ReadConsoleLine(input, &line);
  SetConsoleMode(input, mode);
  SetConsoleCtrlHandler(RestoreEcho, FALSE);
  hiddenInput = nullptr;
  // The Enter that ended the line was not echoed either.
  WriteErr("\n");
  *utf8 = WideToUtf8(line);
  return read;
}

}  // namespace host
