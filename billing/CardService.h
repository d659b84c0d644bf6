// The card service: a SOAP 1.2 dialogue over HTTPS for 10-character logins.
#pragma once

#include "billing/TBillingInfo.h"
#include "http/Deadline.h"
#include "platform/platform.h"

// Realm lookup, sign-in and card information, all on the one open request.
void QueryCardService(TBillingInfo& info, const char* login,
                      const char* password, platform::InetHandle request,
                      const Text& host, const TDeadline& deadline);

// The active-services lookup (realm 3 only) and the sign-off, each on a
// connection and request of its own in the session.
void FinishCardService(TBillingInfo& info, platform::InetHandle session,
                       const TDeadline& deadline);
