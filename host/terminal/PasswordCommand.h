// The password-command seam (--password-command CMD): CMD run for one
// login through the system's command interpreter, /bin/sh -c
// (host/linux/PasswordCommand.cpp) or %ComSpec% /c
// (host/windows/PasswordCommand.cpp), and the first line of what it prints
// taken as the password.
#pragma once

#include <string>

#include "host/terminal/Secret.h"

namespace host {

// How --help names the interpreter ("/bin/sh -c"), and an example of CMD
// that takes the password from a password manager by the login.
extern const char kPasswordCommandShell[];
extern const char kPasswordCommandExample[];

// The longest that CMD may run.
constexpr unsigned kPasswordCommandSeconds = 60;

// Runs `command` with the login (UTF-8) in its environment as VORN_LOGIN,
// never in the command's text, and takes the first line of its standard
// output, without its line end (LF or CR LF), as the password; the rest of
// its output is read and dropped, and none of it is shown. Its standard
// error is the host's; its standard input the host's terminal when
// standard input is one (a passphrase prompt may ask there), else nothing,
// so that it never reads what was piped to the host. False, with *error
// saying why without naming the login: it could not be started, ended
// with a status other than 0 (the status given) or by a signal, printed no
// password, or was still running after kPasswordCommandSeconds, when it
// and the processes it started are killed.
bool RunPasswordCommand(const std::string& command, const std::string& login,
                        Secret* password, std::string* error);

// What both ports share (host/terminal/PasswordCommand.cpp): CMD's output,
// of which the first line is kept as it comes and the rest dropped...
class CommandOutput {
 public:
  void Keep(const char* bytes, size_t size);
  // ...and then moved into *password without its line end; false, with
  // *error, when it is none (empty, or longer than any password).
  bool TakePassword(Secret* password, std::string* error);

 private:
  Secret line_;
  bool ended_ = false;
  bool tooLong_ = false;
};

// ...and the texts of a CMD that failed: killed at its limit, ended with a
// status other than 0, or not started at all (`reason`: the system's).
std::string CommandTimedOut();
std::string CommandFailed(unsigned long status);
std::string CommandNotRun(const std::string& reason);

}  // namespace host
