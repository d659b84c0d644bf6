// The progress line of check-all: "\r" and the line again, padded with
// spaces over what the last one showed.
#include "host/check/Progress.h"

#include "host/output/TextTable.h"
#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/terminal/Console.h"

namespace host {

Progress::Progress(size_t total, bool shown) : total_(total), shown_(shown) {}

void Progress::Start() { Draw(); }

void Progress::Checked(bool failed) {
  // Counted before the failure and read after it, so that a line never
  // shows more failures than checks.
  checked_.fetch_add(1);
  if (failed) failed_.fetch_add(1);
  Draw();
}

void Progress::Finish() {
  if (!shown_) return;
  WriteErr("\r" + std::string(width_, ' ') + "\r");
  width_ = 0;
}

void Progress::Draw() {
  if (!shown_ || drawing_.test_and_set(std::memory_order_acquire)) return;
  const size_t failed = failed_.load();
  const std::string line =
      Filled(Translated("checked {checked} of {total}, {failed} failed"),
             {{"checked", std::to_string(checked_.load())},
              {"total", std::to_string(total_)},
              {"failed", std::to_string(failed)}});
  // Columns, not bytes: a translated line may hold Cyrillic.
  const size_t width = TextWidth(line), shownBefore = width_;
  WriteErr("\r" + line + std::string(width < shownBefore ? shownBefore - width : 0, ' '));
  width_ = width;
  drawing_.clear(std::memory_order_release);
}

}  // namespace host
