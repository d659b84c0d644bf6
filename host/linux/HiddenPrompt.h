// A password prompt on a POSIX terminal: echo off while the line is typed,
// and the terminal as it was on every way out, as programs that read
// passwords behave.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string>

#include "host/terminal/Secret.h"

namespace host {

class HiddenPrompt {
 public:
  explicit HiddenPrompt(const std::string& prompt) : prompt_(prompt) {}
  HiddenPrompt(const HiddenPrompt&) = delete;
  HiddenPrompt& operator=(const HiddenPrompt&) = delete;

  // Shows the prompt on standard error and reads one line from the terminal
  // on standard input, without its line end. While it waits:
  // - Ctrl+C and the other signals that end a program put the terminal
  //   back, then end it as they would have;
  // - Ctrl+Z (and SIGTTIN, SIGTTOU) put the terminal back, then stop it;
  //   on SIGCONT (`fg`) echo goes off again and the prompt is shown anew
  //   (the terminal dropped the part of the line typed before).
  // False at end of input before any byte, on a read error, when standard
  // input is no terminal, or when a signal that ends the program did not.
  bool Read(Secret* line);

 private:
  enum class Next { kRead, kRedraw, kEnd };

  bool Start();
  bool Hide();
  void Finish();
  Next TakeSignals();
  void Stop(int signal);

  const std::string prompt_;
  struct termios saved_ = {};
  struct termios hidden_ = {};
  sigset_t handled_ = {};  // the signals caught while the prompt waits
  sigset_t before_ = {};   // the signal mask before
};

}  // namespace host
