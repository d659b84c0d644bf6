// Running GetAccountState over the fake platform, with every host output
// pre-filled so a test can tell what the module wrote.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>

#include "module/resources/texts.h"
#include "module/vorn_module.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeText.h"

namespace support {

constexpr double Untouched = -777.25;
constexpr int32_t UntouchedDays = -777;
constexpr char Sentinel = 0x5A;

struct HostResult {
  int32_t result = 12345;
  double money = Untouched, overdraft = Untouched, active = Untouched,
         minutes = Untouched;
  char tariff[256];
  int32_t tariffDays = UntouchedDays, tariffDaysLeft = UntouchedDays;
  char error[256];

  HostResult() {
    memset(tariff, Sentinel, sizeof tariff);
    memset(error, Sentinel, sizeof error);
  }
  bool TariffUntouched() const { return AllSentinel(tariff, sizeof tariff); }
  bool ErrorUntouched() const { return AllSentinel(error, sizeof error); }
  bool ValuesUntouched() const {
    return money == Untouched && overdraft == Untouched &&
           active == Untouched && minutes == Untouched && TariffUntouched() &&
           tariffDays == UntouchedDays && tariffDaysLeft == UntouchedDays;
  }
  static bool AllSentinel(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i)
      if (bytes[i] != Sentinel) return false;
    return true;
  }
};

inline HostResult Check(const char* login, const char* password) {
  HostResult out;
  out.result = GetAccountState(login, password, &out.money, &out.overdraft,
                               &out.active, &out.minutes, out.tariff,
                               sizeof out.tariff, &out.tariffDays,
                               &out.tariffDaysLeft, out.error, sizeof out.error, 0);
  return out;
}

inline fake::Response Ok(const std::string& body) {
  fake::Response response;
  response.body = body;
  return response;
}

inline fake::Response Status(uint32_t status, const std::string& body = "x") {
  fake::Response response;
  response.status = status;
  response.body = body;
  return response;
}

// A body that arrives in pieces of `piece` bytes and whose read number
// `read` (0-based) fails with `error`.
inline fake::Response ReadFails(const std::string& body, uint32_t piece, int read,
                                uint32_t error) {
  fake::Response response = Ok(body);
  response.firstAvailable = piece;
  response.failReadAt = read;
  response.readError = error;
  return response;
}

// A body under a Content-Length of `length`, which may differ from its size.
inline fake::Response Announcing(const std::string& body, int64_t length) {
  fake::Response response = Ok(body);
  response.contentLength = length;
  return response;
}

inline fake::Response SendFails(uint32_t error) {
  fake::Response response;
  response.sendFails = true;
  response.sendError = error;
  return response;
}

}  // namespace support
