// The fixed endpoints of the provider's billing services.
#pragma once

#include <stdint.h>

struct TEndpoint {
  const char* Host;
  uint16_t Port;
  const char* ObjectPath;
  uint32_t ExtraFlags;  // joined to the base request flags
};

// Indexed by AccountKind: 0 the billing web form, 1 the card service.
extern const TEndpoint Endpoints[2];

// The phone services of realm-3 card accounts; path and flags are those of
// the card-service row.
extern const TEndpoint PhoneServicesEndpoint;
