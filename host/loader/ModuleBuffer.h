// The output buffers that the host hands to the module's exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/loader/CodePage.h"

namespace host {

// The capacity that the host passes with every output buffer.
constexpr uint32_t kCapacity = 4096;

// A zero-filled output buffer of kCapacity bytes.
struct Buffer {
  std::vector<char> bytes = std::vector<char>(kCapacity, '\0');
  char* data() { return bytes.data(); }
  // The text the module wrote; the last byte is forced to zero so that a
  // module that overruns its bound cannot take the host with it.
  const char* Text() {
    bytes.back() = '\0';
    return bytes.data();
  }
  std::string Utf8() { return ModuleToUtf8(Text()); }
};

}  // namespace host
