// Implementation of the console seam for Windows: GetCommandLineW,
// WriteConsoleW, and a password read from the console with echo off.
#include "host/Console.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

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

void Write(DWORD which, FILE* stream, const std::string& utf8) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (IsConsole(handle, &mode)) {
    fflush(stream);
    const std::wstring wide = Utf8ToWide(utf8);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                  &written, nullptr);
    return;
  }
  fwrite(utf8.data(), 1, utf8.size(), stream);
  fflush(stream);
}

// Reads console characters up to the end of the line (Enter gives CR LF).
bool ReadConsoleLine(HANDLE input, std::wstring* line) {
  line->clear();
  for (;;) {
    wchar_t buffer[256];
    DWORD read = 0;
    if (!ReadConsoleW(input, buffer, 256, &read, nullptr) || read == 0)
      return !line->empty();
    line->append(buffer, read);
    const size_t end = line->find_first_of(L"\r\n");
    if (end != std::wstring::npos) {
      line->resize(end);
      return true;
    }
  }
}

}  // namespace

const char kProgramName[] = "vorn-host";
const char kModuleLoading[] = "LoadLibrary";
const char kDefaultModule[] = "vorn.dll in the folder of vorn-host.exe";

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

void WriteOut(const std::string& utf8) { Write(STD_OUTPUT_HANDLE, stdout, utf8); }
void WriteErr(const std::string& utf8) { Write(STD_ERROR_HANDLE, stderr, utf8); }

bool StdinIsTerminal() {
  DWORD mode = 0;
  return IsConsole(GetStdHandle(STD_INPUT_HANDLE), &mode);
}

bool StderrIsTerminal() {
  DWORD mode = 0;
  return IsConsole(GetStdHandle(STD_ERROR_HANDLE), &mode);
}

bool ReadHiddenLine(const std::string& prompt, std::string* utf8) {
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
  std::wstring line;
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
