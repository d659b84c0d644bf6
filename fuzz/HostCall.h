// One GetAccountState call as a host makes it, over the fake platform, with
// every output guarded so that a fuzz target sees each byte the module
// writes: amounts and day counts start as values no query can give, and
// the two text buffers are larger than the capacity passed and filled with
// a sentinel byte.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace fuzzhost {

// Room behind the largest capacity a call passes (0 stands for 1024).
constexpr size_t BufferSize = 1024 + 64;

struct HostCall {
  // Capacities passed to the module; 0 stands for 1024 bytes.
  uint32_t tariffCapacity = 0;
  uint32_t errorCapacity = 0;
  int32_t result = 0;
  double money, overdraft, active, minutes;
  int32_t tariffDays, tariffDaysLeft;
  char tariff[BufferSize];
  char error[BufferSize];
};

// What a buffer of that capacity receives of the text: up to its first
// zero byte, at most capacity - 1 bytes (1023 for 0).
std::string HostCopyOf(const std::string& text, uint32_t capacity);

// Runs the query with the guarded outputs.
void Run(HostCall& call, const char* login, const char* password);

// The checks that hold for every query: the result is -1 or 0; on success
// every value is written and the error buffer untouched, on failure only
// the error buffer is written; a written buffer holds a zero within its
// capacity and nothing after that zero changed; no internet handle is
// left open and none was misused.
void CheckContract(const HostCall& call);

}  // namespace fuzzhost
