#include "billing/WebForm.h"

#include "billing/Amounts.h"
#include "billing/Exchange.h"
#include "billing/Md5Hex.h"
#include "module/ModuleInstance.h"
#include "module/resources/resource_ids.h"
#include "text/StringHelpers.h"

namespace {

int32_t NumberOf(const Text& reply, const char* key) {
  return ParseIntOrZero(GetTagValue(reply, key));
}

// A reply with code 0: every value is written, missing ones as 0 or empty.
void ReadAccountValues(TBillingInfo& info, const Text& reply) {
  info.Money = AmountOf(reply, "money");
  info.Overdraft = AmountOf(reply, "overdraft");
  info.Active = AmountOf(reply, "active");
  info.Minutes = AmountOf(reply, "minutes");
  info.Tariff = GetTagValue(reply, "tarif");
  info.TariffDays = NumberOf(reply, "tarif_days");
  info.TariffDaysLeft = NumberOf(reply, "tarif_days_left");
}

}  // namespace

void QueryWebForm(TBillingInfo& info, const char* login, const char* password,
                  platform::InetHandle request, const Text& host) {
  Text body = FormatText("Login=%s&Password=%s", {login, Md5Hex(password)});
  body.Append("\r\n");
  Text reply;
  if (!RunExchange(info, request, host, body, FormContentType, HeaderModeAdd,
                   reply))
    return;
  if (reply.Find("<code>") == Text::npos) {
    info.Success = false;
    info.ServerCode = 0;
    info.ErrorText = LoadModuleString(ModuleInstanceHandle(), IDS_INVALID_ANSWER);
    return;
  }
  info.ServerCode = NumberOf(reply, "code");
  info.Success = info.ServerCode == 0;
  if (!info.Success) {
    info.ErrorText = GetTagValue(reply, "msg");
    return;
  }
  ReadAccountValues(info, reply);
}
