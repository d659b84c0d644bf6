// One balance check: the session, the kind's dialogue, the results.
//
// The check runs as bounded work (platform::RunWithin): on Windows on a
// thread of the module's own pool, so that the caller can give up at the
// check's time limit even while a WinINet call blocks past it. The work holds copies of
// the login and password and its own record, since an abandoned check goes
// on after the caller has returned; the host's variables and buffers are
// written only here, on the caller's thread, before it returns.
#include "billing/AccountState.h"

#include <new>
#include <stdlib.h>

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

// Everything one check works with, owned by whoever holds it last: the
// caller, or the work once the caller has given up on it.
struct QueryJob {
  Text Login;
  Text Password;
  TDeadline Deadline;
  TBillingInfo Info;
};

void RunQuery(void* context) {
  QueryJob& job = *static_cast<QueryJob*>(context);
  TBillingInfo& info = job.Info;
  const char* login = job.Login.CStr();
  const int kind = AccountKind(login);
  InetHandleScope session(OpenSession());
  if (!Step(info, session.Get())) return;
  SetSessionTimeouts(session.Get());
  QueryFirstEndpoint(info, kind, login, job.Password.CStr(), session.Get(), job.Deadline);
  if (kind == 1 && info.Success) FinishCardService(info, session.Get(), job.Deadline);
}

void FreeJob(void* context) {
  QueryJob* job = static_cast<QueryJob*>(context);
  job->~QueryJob();
  free(job);
}

// A job with its own copies of the texts; null when memory ran out.
QueryJob* NewJob(const char* login, const char* password, const TDeadline& deadline) {
  void* memory = malloc(sizeof(QueryJob));
  if (!memory) return nullptr;
  QueryJob* job = new (memory) QueryJob{Text(login), Text(password), deadline, TBillingInfo()};
  if (job->Login.Failed() || job->Password.Failed()) {
    FreeJob(job);
    return nullptr;
  }
  return job;
}

// A check that ended without its own result: the connection-failure text
// with the code.
bool Fail(const HostOutputs& outputs, uint32_t code) {
  platform::SetLastError(code);
  TBillingInfo info;
  Step(info, false);
  CopyResults(info, outputs);
  return false;
}

}  // namespace

bool RunAccountStateQuery(const char* login, const char* password,
                          const HostOutputs& outputs) {
  // The whole check gives up once its time limit has passed.
  const TDeadline deadline = StartDeadline();
  QueryJob* job = NewJob(login, password, deadline);
  if (!job) return Fail(outputs, platform::ERROR_NOT_ENOUGH_MEMORY);
  switch (platform::RunWithin(RemainingMs(deadline), RunQuery, FreeJob, job)) {
    case platform::WorkOutcome::Done:
      break;
    case platform::WorkOutcome::Abandoned:
      // The work is the platform's now, which frees it when it ends.
      return Fail(outputs, platform::ERROR_INTERNET_TIMEOUT);
    case platform::WorkOutcome::NotStarted: {
      const uint32_t code = platform::GetLastError();
      FreeJob(job);
      return Fail(outputs, code ? code : platform::ERROR_NOT_ENOUGH_MEMORY);
    }
  }
  CopyResults(job->Info, outputs);
  const bool success = job->Info.Success;
  FreeJob(job);
  return success;
}
