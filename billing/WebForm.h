// The billing web form: one form post with the login and the password's
// digest, answered by a small XML-like text.
#pragma once

#include "billing/TBillingInfo.h"
#include "http/Deadline.h"
#include "platform/platform.h"

void QueryWebForm(TBillingInfo& info, const char* login, const char* password,
                  platform::InetHandle request, const Text& host,
                  const TDeadline& deadline);
