/*
 * Makes one guarded query and judges it by the traces it left in its outputs. Run marks every
 * output and then calls the module; CheckContract looks for those marks afterwards, so it needs a
 * HostCall that has been through Run, whose amounts are uninitialised before that. The capacities
 * are the caller's to set beforehand, and Run leaves them alone. HostCopyOf predicts the text a
 * buffer should hold, using the same reading of a zero capacity as the buffer check.
 */
#include "fuzz/HostCall.h"

#include <string.h>

#include "fuzz/FuzzCheck.h"
#include "module/vorn_module.h"
#include "platform/fake/FakePlatform.h"

namespace fuzzhost {
namespace {

// Not zero, so a buffer that was never written holds no terminator and cannot pass
// CheckWrittenBuffer.
constexpr char kSentinel = 0x5A;
// A NaN with a payload of its own: ParseFloatOrZero never gives NaN.
constexpr uint64_t kUntouchedAmountBits = 0x7FFA5A5A5A5A5A5Aull;
// A day count that a reply may well write too, so it is checked only where
// it must stay.
constexpr int32_t kUntouchedDays = INT32_MIN;

double UntouchedAmount() {
  double value;
  memcpy(&value, &kUntouchedAmountBits, sizeof value);
  return value;
}

// Compares bit patterns because a NaN is unequal even to itself, so == could not recognise the
// mark.
bool AmountUntouched(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits == kUntouchedAmountBits;
}

bool AllSentinel(const char* bytes, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (bytes[i] != kSentinel) return false;
  return true;
}

uint32_t EffectiveCapacity(uint32_t capacity) {
  return capacity == 0 ? VORN_MIN_BUFFER : capacity;
}

// A zero within the capacity, and nothing changed after the first zero.
void CheckWrittenBuffer(const char* buffer, uint32_t capacity, const char* what) {
  const size_t limit = EffectiveCapacity(capacity);
  const void* zero = memchr(buffer, 0, limit);
  FUZZ_CHECK(zero != nullptr, what);
  const size_t end = static_cast<const char*>(zero) - buffer;
  // Runs to the end of the array, past the capacity as well. For "abc" the zero is at index 3 and
  // everything from index 4 on must still be the sentinel, so padding with zeros fails too.
  FUZZ_CHECK(AllSentinel(buffer, end + 1, BufferSize), what);
}

}  // namespace

std::string HostCopyOf(const std::string& text, uint32_t capacity) {
  const std::string whole = text.substr(0, text.find('\0'));
  // One byte is kept for the terminator: capacity 5 turns "abcdefg" into "abcd", and capacity 1
  // gives an empty string.
  return whole.substr(0, EffectiveCapacity(capacity) - 1);
}

void Run(HostCall& call, const char* login, const char* password) {
  call.money = call.overdraft = call.active = call.minutes = UntouchedAmount();
  call.tariffDays = call.tariffDaysLeft = kUntouchedDays;
  memset(call.tariff, kSentinel, BufferSize);
  memset(call.error, kSentinel, BufferSize);
  call.result = GetAccountState(login, password, &call.money, &call.overdraft,
                                &call.active, &call.minutes, call.tariff,
                                call.tariffCapacity, &call.tariffDays,
                                &call.tariffDaysLeft, call.error,
                                call.errorCapacity, 0);
}

void CheckContract(const HostCall& call) {
  FUZZ_CHECK(call.result == VORN_TRUE || call.result == VORN_FALSE, "result neither -1 nor 0");
  const bool amountsUntouched = AmountUntouched(call.money) && AmountUntouched(call.overdraft) &&
                                AmountUntouched(call.active) && AmountUntouched(call.minutes);
  // Not the negation of the flag above: when only some amounts were written both flags are false,
  // so the call fails the check whichever result it returned.
  const bool amountsWritten = !AmountUntouched(call.money) && !AmountUntouched(call.overdraft) &&
                              !AmountUntouched(call.active) && !AmountUntouched(call.minutes);
  if (call.result == VORN_TRUE) {
    FUZZ_CHECK(amountsWritten, "success without all four amounts");
    CheckWrittenBuffer(call.tariff, call.tariffCapacity, "tariff buffer overrun or unterminated");
    FUZZ_CHECK(AllSentinel(call.error, 0, BufferSize), "success wrote the error buffer");
  } else {
    FUZZ_CHECK(amountsUntouched, "failure wrote an amount");
    FUZZ_CHECK(call.tariffDays == kUntouchedDays && call.tariffDaysLeft == kUntouchedDays,
               "failure wrote a day count");
    FUZZ_CHECK(AllSentinel(call.tariff, 0, BufferSize), "failure wrote the tariff buffer");
    CheckWrittenBuffer(call.error, call.errorCapacity, "error buffer overrun or unterminated");
  }
  // These two hold after success and failure alike. They read the fake's state and not `call`, so
  // the check belongs before another query runs.
  FUZZ_CHECK(fake::OpenHandles().empty(), "an internet handle left open");
  FUZZ_CHECK(fake::Problems().empty(), "a bad handle used or closed");
}

}  // namespace fuzzhost
