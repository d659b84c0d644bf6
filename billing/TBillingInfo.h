// The state and results of one account-state query.
#pragma once

#include <stdint.h>

#include "text/Text.h"

struct TBillingInfo {
  bool Success = false;       // whether the query has succeeded so far
  int32_t ServerCode = 0;     // the web-form reply's code
  Text ErrorText;             // the latest error text
  int32_t RealmId = 0;        // realm of a card account
  Text SessionId;             // card-service session from the sign-in
  Text UserIp;                // user address returned with the session
  double Money = 0;           // balance
  double Overdraft = 0;       // credit limit
  double Active = 0;          // web form's "active" amount
  double Minutes = 0;         // web form's "minutes" amount
  Text Tariff;
  int32_t TariffDays = -1;    // -1: no count obtained
  int32_t TariffDaysLeft = -1;
};
