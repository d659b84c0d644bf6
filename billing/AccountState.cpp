// One balance check: the session, the kind's dialogue, the results.
#include "billing/AccountState.h"

#include "billing/AccountKind.h"
#include "billing/CardService.h"
#include "billing/Endpoints.h"
#include "billing/Exchange.h"
#include "billing/WebForm.h"
#include "module/HostCopy.h"

namespace {

// Runs one check from login to host outputs. The login's length picks the endpoint row and the
// dialogue, and each step records its outcome in one TBillingInfo, whose Success decides whether
// to go on. Only at the end does CopyResults write to the host, through Store, which skips null
// targets.
template <typename T>
void Store(T* target, T value) {
  if (target) *target = value;
}

void CopyResults(const TBillingInfo& info, const HostOutputs& out) {
  // ErrorText is captured after successful steps as well, so Success alone decides whether the
  // host gets it.
  if (!info.Success) {
    CopyToHost(out.ErrorText, out.ErrorTextCapacity, info.ErrorText);
    return;
  }
  Store(out.Money, info.Money);
  Store(out.Overdraft, info.Overdraft);
  Store(out.Active, info.Active);
  Store(out.Minutes, info.Minutes);
  CopyToHost(out.Tariff, out.TariffCapacity, info.Tariff);
  Store(out.TariffDays, info.TariffDays);
  Store(out.TariffDaysLeft, info.TariffDaysLeft);
}

// The first phase: the kind's dialogue on one connection and one request.
void QueryFirstEndpoint(TBillingInfo& info, int kind, const char* login,
                        const char* password, platform::InetHandle session,
                        const TDeadline& deadline) {
  const TEndpoint& row = Endpoints[kind];
  InetHandleScope connection(OpenConnection(session, row.Host, row.Port));
  if (!Step(info, connection.Get())) return;
  InetHandleScope request(
      OpenRequest(connection.Get(), row.ObjectPath, row.ExtraFlags));
  if (!Step(info, request.Get())) return;
  if (kind == 0)
    QueryWebForm(info, login, password, request.Get(), row.Host, deadline);
  else
    QueryCardService(info, login, password, request.Get(), row.Host, deadline);
}

}  // namespace

bool RunAccountStateQuery(const char* login, const char* password,
                          const HostOutputs& outputs) {
  // The whole check gives up once its time limit has passed.
  const TDeadline deadline = StartDeadline();
  TBillingInfo info;
  const int kind = AccountKind(login);
  {
    // This block ends the session's scope before the results are copied.
    InetHandleScope session(OpenSession());
    if (Step(info, session.Get())) {
      SetSessionTimeouts(session.Get());
      QueryFirstEndpoint(info, kind, login, password, session.Get(), deadline);
      // This can still turn Success to false: when the sign-off's send fails, the host gets the
      // error text and no amounts.
      if (kind == 1 && info.Success) FinishCardService(info, session.Get(), deadline);
    }
  }
  CopyResults(info, outputs);
  return info.Success;
}
