// The billing web form: the post and the reading of its reply.
#include "billing/WebForm.h"

#include "billing/Exchange.h"
#include "billing/Md5Hex.h"
#include "billing/ReplyValues.h"
#include "module/ModuleInstance.h"
#include "module/resources/resource_ids.h"
#include "text/StringHelpers.h"

namespace {

// A reply with code 0: every value is written, missing ones as 0 or empty.
void ReadAccountValues(TBillingInfo& info, ReplyValues& values) {
  info.Money = values.AmountOf("money");
  info.Overdraft = values.AmountOf("overdraft");
  info.Active = values.AmountOf("active");
  info.Minutes = values.AmountOf("minutes");
  info.Tariff = values.TextOf("tarif");
  info.TariffDays = values.NumberOf("tarif_days");
  info.TariffDaysLeft = values.NumberOf("tarif_days_left");
}

}  // namespace

void QueryWebForm(TBillingInfo& info, const char* login, const char* password,
                  platform::InetHandle request, const Text& host,
                  const TDeadline& deadline) {
  // Without a digest nothing is sent: a digest that is not the password's
  // would fail the sign-in at the provider and read as a wrong password.
  const Text digest = Md5Hex(password);
  if (digest.IsEmpty() && !digest.Failed()) {
    Step(info, false);
    return;
  }
  Text body = FormatText("Login=%s&Password=%s", {login, digest});
  body.Append("\r\n");
  Text reply;
  if (!RunExchange(info, request, host, body, FormContentType, HeaderModeAdd,
                   deadline, reply))
    return;
  if (reply.Find("<code>") == Text::npos) {
    info.Success = false;
    info.ServerCode = 0;
    info.ErrorText = LoadModuleString(ModuleInstanceHandle(), IDS_INVALID_ANSWER);
    return;
  }
  ReplyValues values(reply, ReplyValues::Form::Plain);
  info.ServerCode = values.NumberOf("code");
  info.Success = info.ServerCode == 0;
  if (info.Success)
    ReadAccountValues(info, values);
  else
    info.ErrorText = values.TextOf("msg");
  ReadWhole(info, values);
}
