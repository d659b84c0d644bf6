// The simulator's generated load accounts and the values each one gives:
// web-form accounts "load0000".."load0999" and cards 7000000000..7000000999.
#pragma once

#include <stdint.h>

#include <string>

namespace load {

struct Expected {
  std::string login, password;
  double money, overdraft, active, minutes;
  std::string tariff;  // UTF-8
  int32_t days, daysLeft;
  bool card;
};

// Account n (0..999) of the web form, or of the card service.
Expected WebAccount(int n);
Expected CardAccount(int n);
// Check i of a long run: web-form and card accounts in turn, n = i % 1000.
Expected MixedAccount(int i);

}  // namespace load
