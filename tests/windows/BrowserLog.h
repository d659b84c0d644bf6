// The addresses that the module asked the system to open in a browser, as
// the stand-in xdg-open (tests/windows/bin) records them, one a line, in the
// file named by VORN_BROWSER_LOG.
#pragma once

#include <string>
#include <vector>

class BrowserLog {
 public:
  // False when VORN_BROWSER_LOG is not set (the program runs outside ctest).
  static bool Available();

  // Forgets every address logged so far.
  static void Clear();

  // The addresses logged so far, waiting up to `timeoutMs` for at least
  // `count` of them: the browser starts in a process of its own, after
  // the call that opened it has returned.
  static std::vector<std::string> WaitFor(size_t count, unsigned timeoutMs);
};
