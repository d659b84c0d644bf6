// The progress line of check-all on standard error: the accounts checked
// out of all and the failures so far, redrawn in place as checks finish.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace host {

class Progress {
 public:
  // Draws nothing unless `shown`.
  Progress(size_t total, bool shown);

  // Shows the line for the first time.
  void Start();
  // Counts one finished check; any thread may call it. The line is redrawn
  // by the caller unless another thread is drawing it at that moment (the
  // next check to finish brings it up to date).
  void Checked(bool failed);
  // Erases the line once every check is done.
  void Finish();

 private:
  void Draw();

  const size_t total_;
  const bool shown_;
  std::atomic<size_t> checked_{0};
  std::atomic<size_t> failed_{0};
  std::atomic_flag drawing_ = ATOMIC_FLAG_INIT;
  size_t width_ = 0;  // of the line on the screen; the drawing thread's
};

}  // namespace host
