// What the two ports of the password-command seam share: the first line of
// CMD's output, and the texts of its failures.
#include "host/terminal/PasswordCommand.h"

#include "host/output/Translation.h"
#include "host/output/Wording.h"

namespace host {
namespace {

// A first line longer than this is no password.
constexpr size_t kLongestLine = 65536;

}  // namespace

// Takes the output in pieces of any size, as the fields carry the state over: "sec" and then
// "ret\nmore" keep "secret", and what follows the first LF is dropped.
void CommandOutput::Keep(const char* bytes, size_t size) {
  for (size_t i = 0; i < size && !ended_; ++i) {
    if (bytes[i] == '\n') {
      ended_ = true;
    } else if (line_.size() < kLongestLine) {
      line_.push_back(bytes[i]);
    } else {
      // Excess bytes only set the flag, so the kept line stops growing at 65536 bytes. A CR at the
      // end counts too: 65536 bytes and then CR LF are too long.
      tooLong_ = true;
    }
  }
}

// To be called once, after the last Keep, since it moves the line out or clears it.
bool CommandOutput::TakePassword(Secret* password, std::string* error) {
  // Done before the test for an empty line, so that CR LF alone counts as no password.
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  if (tooLong_) {
    *error = CountText(kLongestLine,
                       "the password command printed a first line of more than {count} byte",
                       "the password command printed a first line of more than {count} bytes");
  } else if (line_.empty()) {
    *error = Translated("the password command printed no password");
  } else {
    *password = std::move(line_);
    return true;
  }
  line_.clear();
  return false;
}

std::string CommandTimedOut() {
  return CountText(kPasswordCommandSeconds,
                   "the password command did not end within {count} second; it was killed "
                   "with the processes it started",
                   "the password command did not end within {count} seconds; it was killed "
                   "with the processes it started");
}

std::string CommandFailed(unsigned long status) {
  return Filled(Translated("the password command failed with exit status {status}"),
                {{"status", std::to_string(status)}});
}

std::string CommandNotRun(const std::string& reason) {
  return Filled(Translated("cannot run the password command: {reason}"), {{"reason", reason}});
}

}  // namespace host
