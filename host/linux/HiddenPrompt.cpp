// The password prompt of the Linux host. The signals that concern the
// terminal are blocked while the prompt is up and let through only inside
// ppoll, so each one is taken in order, outside any signal handler: the
// handler only notes it, and ppoll returns EINTR.
#include "host/linux/HiddenPrompt.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "host/terminal/Console.h"

namespace host {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP,  SIGQUIT,
                            SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};

volatile sig_atomic_t caught[NSIG];
// The dispositions before the prompt, by signal number.
struct sigaction previous[NSIG];

void Note(int signal) { caught[signal] = 1; }

// Takes a noted signal; false when it was not noted.
bool Took(int signal) {
  if (!caught[signal]) return false;
  caught[signal] = 0;
  return true;
}

void Catch(int signal, const sigset_t& handled) {
  struct sigaction note = {};
  note.sa_handler = Note;
  note.sa_mask = handled;  // no SA_RESTART: ppoll returns EINTR
  sigaction(signal, &note, nullptr);
}

}  // namespace

bool HiddenPrompt::Read(Secret* line) {
  line->clear();
  if (!Start()) return false;
  bool any = false, ended = false;
  Next next = Next::kRedraw;
  sigset_t waiting = before_;  // inside ppoll: the caught signals let through
  for (int signal : kHandled) {
    if (sigismember(&handled_, signal)) sigdelset(&waiting, signal);
  }
  while (!ended && next != Next::kEnd) {
    if (next == Next::kRedraw) {
      if (!Hide()) {
        next = TakeSignals();
        if (next == Next::kRead) next = Next::kRedraw;
        continue;
      }
      WriteErr(prompt_);
    }
    next = Next::kRead;
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (ppoll(&input, 1, nullptr, &waiting) < 0) {
      if (errno != EINTR) break;
      next = TakeSignals();
      continue;
    }
    // A whole line (or what Ctrl+D ended) is there to read in canonical mode.
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    const int error = errno;
    if (n > 0) line->append(buffer, static_cast<size_t>(n));
    WipeBytes(buffer, sizeof buffer);
    if (n < 0 && error == EINTR) continue;
    if (n <= 0) break;
    any = true;
    const size_t end = line->find('\n');
    if (end != Secret::npos) {
      line->resize(end);
      ended = true;
    }
  }
  Finish();
  if (next == Next::kEnd) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

// Notes the settings to put back, catches the signals that were not
// ignored (SIGCONT always), and blocks them.
bool HiddenPrompt::Start() {
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) return false;
  // Lines as usual, but no echo; the Enter that ends the line still shows.
  hidden_ = saved_;
  hidden_.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  hidden_.c_lflag |= ECHONL | ICANON;
  sigemptyset(&handled_);
  for (int signal : kHandled) {
    sigaction(signal, nullptr, &previous[signal]);
    if (signal == SIGCONT || previous[signal].sa_handler != SIG_IGN)
      sigaddset(&handled_, signal);
  }
  for (int signal : kHandled) {
    caught[signal] = 0;
    if (sigismember(&handled_, signal)) Catch(signal, handled_);
  }
  sigprocmask(SIG_BLOCK, &handled_, &before_);
  return true;
}

// Echo off before the prompt shows, so that nothing typed after it shows
// (what was typed before it is dropped). SIGTTOU gets through meanwhile:
// from the background, the change waits until the program is in the
// foreground, as it would without the prompt's signals. False when a
// signal interrupted it.
bool HiddenPrompt::Hide() {
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
  const bool changed = tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden_) == 0;
  const int error = errno;
  sigprocmask(SIG_BLOCK, &ttou, nullptr);
  return changed || error != EINTR;
}

// The terminal, the dispositions and the mask as they were; a signal that
// came meanwhile is delivered now.
void HiddenPrompt::Finish() {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  for (int signal : kHandled) {
    if (sigismember(&handled_, signal))
      sigaction(signal, &previous[signal], nullptr);
  }
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

HiddenPrompt::Next HiddenPrompt::TakeSignals() {
  for (int signal : kEndingSignals) {
    if (!Took(signal)) continue;
    // Delivered by Finish, with its disposition of before.
    raise(signal);
    return Next::kEnd;
  }
  Next next = Next::kRead;
  for (int signal : kStopSignals) {
    if (!Took(signal)) continue;
    Stop(signal);
    next = Next::kRedraw;
  }
  if (Took(SIGCONT)) next = Next::kRedraw;
  return next;
}

// The terminal as it was, then the signal's default action: the program
// stops until SIGCONT. (The system drops a stop signal for a process group
// that no shell controls, and the program goes on at once.)
void HiddenPrompt::Stop(int signal) {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  struct sigaction stop = {};
  stop.sa_handler = SIG_DFL;
  sigaction(signal, &stop, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  sigprocmask(SIG_BLOCK, &only, nullptr);
  Catch(signal, handled_);
  // The SIGCONT that woke the program is taken here: the caller redraws.
  sigset_t cont;
  sigemptyset(&cont);
  sigaddset(&cont, SIGCONT);
  const struct timespec now = {0, 0};
  while (sigtimedwait(&cont, nullptr, &now) == SIGCONT) {
  }
  caught[SIGCONT] = 0;
}

}  // namespace host
