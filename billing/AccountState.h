// One balance check of one account: the body of GetAccountState.
#pragma once

#include <stdint.h>

// Where the results go: the host's variables and buffers (any may be null).
struct HostOutputs {
  double* Money;
  double* Overdraft;
  double* Active;
  double* Minutes;
  char* Tariff;
  uint32_t TariffCapacity;
  int32_t* TariffDays;
  int32_t* TariffDaysLeft;
  char* ErrorText;
  uint32_t ErrorTextCapacity;
};

// Queries the provider for the account. On success writes the amounts, the
// tariff and the day counts and gives true; on failure writes only the
// error text and gives false.
bool RunAccountStateQuery(const char* login, const char* password,
                          const HostOutputs& outputs);
