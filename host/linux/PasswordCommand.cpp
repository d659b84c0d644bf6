// Implementation of the password-command seam for Linux: /bin/sh -c CMD in a
// process group of its own, so that at its time limit it is killed with
// every process it started, and its output read through a pipe.
//
// A group of its own would be a background job of the terminal, and a
// passphrase prompt that reads the terminal would stop there; so while CMD
// runs, its group is the terminal's foreground, as a shell hands it to a
// job, and the host takes it back afterwards. Ctrl+C then reaches CMD, and
// a CMD ended by it ends the host too. A signal that would end the host
// while CMD runs (SIGINT, SIGTERM, SIGHUP, SIGQUIT) first kills CMD's
// group. The child does nothing after fork but async-signal-safe calls:
// its arguments and environment are made before.
#include "host/terminal/PasswordCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/terminal/Console.h"

extern char** environ;

namespace host {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t caught = 0;
void Note(int signal) { caught = signal; }

// The host's environment with VORN_LOGIN=login in place of any VORN_LOGIN.
std::vector<std::string> Environment(const std::string& login) {
  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) {
    if (std::strncmp(*v, "VORN_LOGIN=", 11) != 0) variables.push_back(*v);
  }
  variables.push_back("VORN_LOGIN=" + login);
  return variables;
}

// The controlling terminal when this program is its foreground job, -1
// otherwise.
int ForegroundTerminal() {
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0 && tcgetpgrp(tty) != getpgrp()) {
    close(tty);
    return -1;
  }
  return tty;
}

// Makes `group` the terminal's foreground job; SIGTTOU, which a job that is
// not in the foreground gets for it, is held off meanwhile.
void GiveTerminal(int tty, pid_t group) {
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &before);
  tcsetpgrp(tty, group);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The signals that would end the host, caught while CMD runs: held off
// but inside ppoll, and put back as they were afterwards. One that came,
// or a Ctrl+C that ended CMD at the terminal, then ends the host as it
// would have.
class EndingSignals {
 public:
  EndingSignals() {
    struct sigaction note = {};
    note.sa_handler = Note;
    caught = 0;
    sigemptyset(&held_);
    for (int signal : kEndingSignals) {
      sigaction(signal, nullptr, &previous_[signal]);
      if (previous_[signal].sa_handler == SIG_IGN) continue;
      sigaddset(&held_, signal);
      sigaction(signal, &note, nullptr);
    }
    sigprocmask(SIG_BLOCK, &held_, &before_);
    waiting_ = before_;
    for (int signal : kEndingSignals) sigdelset(&waiting_, signal);
  }
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;
  ~EndingSignals() {
    for (int signal : kEndingSignals) {
      if (sigismember(&held_, signal)) sigaction(signal, &previous_[signal], nullptr);
    }
    if (end_ != 0) {
      signal(end_, SIG_DFL);
      raise(end_);  // delivered once the mask is back
    }
    sigprocmask(SIG_SETMASK, &before_, nullptr);
  }

  const sigset_t& before() const { return before_; }    // the mask for the child
  const sigset_t& waiting() const { return waiting_; }  // the mask inside ppoll
  // The host ends by `signal` when it goes, unless that was ignored.
  void EndBy(int signal) {
    if (sigismember(&held_, signal)) end_ = signal;
  }

 private:
  struct sigaction previous_[NSIG] = {};
  sigset_t held_, before_, waiting_;
  int end_ = 0;
};

// What a run of the command saw.
struct Run {
  CommandOutput output;
  bool timedOut = false;
  int status = 0;
  int endingSignal = 0;  // a signal that came for the host meanwhile
};

// Reads what `out` holds: 1 when something was read (or a signal came
// first), 0 when the pipe, made non-blocking, holds nothing now, -1 at its
// end or on an error.
int ReadSome(int out, Run* run) {
  char buffer[4096];
  const ssize_t n = read(out, buffer, sizeof buffer);
  const int error = errno;
  if (n > 0) run->output.Keep(buffer, static_cast<size_t>(n));
  WipeBytes(buffer, sizeof buffer);
  if (n > 0 || (n < 0 && error == EINTR)) return 1;
  return n < 0 && error == EAGAIN ? 0 : -1;
}

// Reads the output and waits for the child until both have ended, the time
// is up, or a signal came that ends the host. `waiting` is the signal mask
// inside ppoll, which lets the ending signals through.
void Watch(pid_t child, int out, const sigset_t& waiting, Run* run) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(kPasswordCommandSeconds);
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  bool reading = true, running = true;
  while (reading || running) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - Clock::now());
    if (left.count() <= 0) {
      run->timedOut = true;
      break;
    }
    struct pollfd fds[2] = {{out, POLLIN, 0}, {pidfd, POLLIN, 0}};
    // Without a pidfd (a kernel before 5.3) the child is looked at every 50 ms.
    const long long slice = pidfd < 0 && left.count() > 50000000 ? 50000000 : left.count();
    const struct timespec wait = {static_cast<time_t>(slice / 1000000000),
                                  static_cast<long>(slice % 1000000000)};
    const int ready = ppoll(reading ? fds : fds + 1, reading ? 2 : 1, &wait, &waiting);
    if (ready < 0 && errno == EINTR && caught != 0) {
      run->endingSignal = caught;
      break;
    }
    if (reading && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
      reading = ReadSome(out, run) >= 0;
    if (running && waitpid(child, &run->status, WNOHANG) == child) {
      running = false;
      // What the command left in the pipe is read; a process it left behind
      // that holds the pipe open is not waited for.
      fcntl(out, F_SETFL, O_NONBLOCK);
      while (reading && ReadSome(out, run) == 1) {
      }
      reading = false;
    }
  }
  if (pidfd >= 0) close(pidfd);
  if (running) {
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    waitpid(child, &run->status, 0);
  }
}

// Why the run gave no password; empty when it ended well.
std::string Failure(const Run& run) {
  if (run.timedOut) return CommandTimedOut();
  if (WIFSIGNALED(run.status))
    return Filled(Translated("the password command was ended by signal {signal} ({name})"),
                  {{"signal", std::to_string(WTERMSIG(run.status))},
                   {"name", strsignal(WTERMSIG(run.status))}});
  if (WEXITSTATUS(run.status) != 0) return CommandFailed(WEXITSTATUS(run.status));
  return std::string();
}

}  // namespace

const char kPasswordCommandShell[] = "/bin/sh -c";
const char kPasswordCommandExample[] = "'pass show \"vorn/$VORN_LOGIN\"'";

bool RunPasswordCommand(const std::string& command, const std::string& login,
                        Secret* password, std::string* error) {
  const std::vector<std::string> variables = Environment(login);
  std::vector<char*> envp;
  for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
                  const_cast<char*>(command.c_str()), nullptr};
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    *error = CommandNotRun(std::strerror(errno));
    return false;
  }
  const int input = StdinIsTerminal() ? STDIN_FILENO : open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int tty = ForegroundTerminal();
  Run run;
  pid_t child = -1;
  int startError = errno;
  {
    EndingSignals signals;
    child = input < 0 ? -1 : fork();
    if (child == 0) {
      setpgid(0, 0);
      if (tty >= 0) GiveTerminal(tty, getpid());
      sigprocmask(SIG_SETMASK, &signals.before(), nullptr);
      dup2(input, STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      execve("/bin/sh", argv, envp.data());
      _exit(127);
    }
    startError = errno;
    close(out[1]);
    if (child > 0) {
      setpgid(child, child);
      if (tty >= 0) GiveTerminal(tty, child);
      Watch(child, out[0], signals.waiting(), &run);
      if (tty >= 0) GiveTerminal(tty, getpgrp());
    }
    close(out[0]);
    if (input > STDIN_FILENO) close(input);
    if (tty >= 0) close(tty);
    // Ctrl+C at CMD's prompt ends the host too, as at its own.
    if (tty >= 0 && WIFSIGNALED(run.status) &&
        (WTERMSIG(run.status) == SIGINT || WTERMSIG(run.status) == SIGQUIT))
      signals.EndBy(WTERMSIG(run.status));
    if (run.endingSignal != 0) signals.EndBy(run.endingSignal);
  }
  if (child < 0) {
    *error = CommandNotRun(std::strerror(startError));
    return false;
  }
  *error = Failure(run);
  return error->empty() && run.output.TakePassword(password, error);
}

}  // namespace host
