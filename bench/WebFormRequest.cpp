// The web form's endpoint and flags, taken from the module's own table.
#include "bench/WebFormRequest.h"

#include "billing/Endpoints.h"
#include "http/HttpExchange.h"

namespace bench {

WebFormRequest ModuleWebFormRequest() {
  const TEndpoint& row = Endpoints[0];
  return {row.Host, row.Port, row.ObjectPath, BaseRequestFlags | row.ExtraFlags,
          SessionTimeoutMs};
}

}  // namespace bench
