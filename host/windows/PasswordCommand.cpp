// Implementation of the password-command seam for Windows: "%ComSpec% /d /s
// /c "CMD"" started with CreateProcessW in a job object, so that at its
// time limit TerminateJobObject ends it with every process it started, and
// its output read through an anonymous pipe, looked at every 20 ms
// (PeekNamedPipe), since an anonymous pipe has no read with a time-out.
// /d skips cmd.exe's AutoRun commands; /s takes CMD between the outer
// quotes as it is. The login is set in the host's own environment, which
// the child inherits, and taken out again afterwards: the commands run one
// at a time, on one thread.
#include "host/terminal/PasswordCommand.h"

#include <windows.h>

#include "host/terminal/Console.h"
#include "host/windows/SystemError.h"
#include "host/windows/Wide.h"

namespace host {
namespace {

constexpr DWORD kLookEveryMs = 20;

std::wstring Interpreter() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"ComSpec", path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(path, n) : std::wstring(L"cmd.exe");
}

struct Run {
  CommandOutput output;
  bool timedOut = false;
  DWORD status = 0;
};

// Reads what the pipe holds now; false at its end (every writer gone).
bool ReadWaiting(HANDLE pipe, Run* run) {
  DWORD waiting = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return false;
  while (waiting > 0) {
    char buffer[4096];
    DWORD read = 0;
    const bool ok = ReadFile(pipe, buffer, waiting < sizeof buffer ? waiting : sizeof buffer,
                             &read, nullptr) && read > 0;
    if (ok) run->output.Keep(buffer, read);
    SecureZeroMemory(buffer, sizeof buffer);
    if (!ok) return false;
    waiting -= read;
  }
  return true;
}

// Reads the output until the process has ended (what it left in the pipe
// included) or the time is up; a process it left behind that holds the
// pipe open is not waited for.
void Watch(HANDLE process, HANDLE job, HANDLE pipe, Run* run) {
  const ULONGLONG end = GetTickCount64() + kPasswordCommandSeconds * 1000ull;
  bool reading = true;
  for (;;) {
    if (reading) reading = ReadWaiting(pipe, run);
    if (WaitForSingleObject(process, kLookEveryMs) == WAIT_OBJECT_0) {
      if (reading) ReadWaiting(pipe, run);
      break;
    }
    if (GetTickCount64() >= end) {
      run->timedOut = true;
      TerminateJobObject(job, 1);
      WaitForSingleObject(process, INFINITE);
      break;
    }
  }
  GetExitCodeProcess(process, &run->status);
}

// Starts the command suspended, in `job`, with the pipe as its standard
// output; false with the system's code in GetLastError.
bool Start(const std::string& command, HANDLE job, HANDLE output,
           PROCESS_INFORMATION* started) {
  std::wstring line = L"\"" + Interpreter() + L"\" /d /s /c \"" + Utf8ToWide(command) + L"\"";
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  // Never what was piped to the host: its console, or nothing.
  HANDLE input = StdinIsTerminal() ? GetStdHandle(STD_INPUT_HANDLE)
                                   : CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ,
                                                 &inherited, OPEN_EXISTING, 0, nullptr);
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  SetHandleInformation(input, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  SetHandleInformation(error, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  const bool ok = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE,
                                 CREATE_SUSPENDED, nullptr, nullptr, &startup, started) &&
                  AssignProcessToJobObject(job, started->hProcess);
  const DWORD code = GetLastError();
  if (!StdinIsTerminal() && input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!ok && started->hProcess != nullptr) {
    TerminateProcess(started->hProcess, 1);
    CloseHandle(started->hThread);
    CloseHandle(started->hProcess);
  }
  if (ok) ResumeThread(started->hThread);
  SetLastError(code);
  return ok;
}

}  // namespace

const char kPasswordCommandShell[] = "%ComSpec% /c";
// PowerShell reads the login from the environment itself; cmd.exe would
// put %VORN_LOGIN% into the line before it reads it.
const char kPasswordCommandExample[] =
    "\"powershell -Command Get-Secret vorn-$env:VORN_LOGIN -AsPlainText\"";

bool RunPasswordCommand(const std::string& command, const std::string& login,
                        Secret* password, std::string* error) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr || !CreatePipe(&read, &write, &inherited, 0)) {
    *error = CommandNotRun(SystemErrorText(GetLastError()));
    if (job != nullptr) CloseHandle(job);
    return false;
  }
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  // The job's processes end when its last handle closes, the host's too.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  SetEnvironmentVariableW(L"VORN_LOGIN", Utf8ToWide(login).c_str());
  PROCESS_INFORMATION started = {};
  const bool ok = Start(command, job, write, &started);
  const DWORD code = GetLastError();
  SetEnvironmentVariableW(L"VORN_LOGIN", nullptr);
  CloseHandle(write);
  Run run;
  if (ok) {
    Watch(started.hProcess, job, read, &run);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
  CloseHandle(read);
  CloseHandle(job);
  if (!ok) {
    *error = CommandNotRun(SystemErrorText(code));
    return false;
  }
  if (run.timedOut) {
    *error = CommandTimedOut();
    return false;
  }
  if (run.status != 0) {
    *error = CommandFailed(run.status);
    return false;
  }
  return run.output.TakePassword(password, error);
}

}  // namespace host
