#include "billing/CardService.h"

#include "billing/Endpoints.h"
#include "billing/Amounts.h"
#include "billing/Exchange.h"
#include "billing/TariffDays.h"
#include "module/FixedAddresses.h"
#include "text/SoapEnvelope.h"
#include "text/StringHelpers.h"

namespace {

void ReadCardInformation(TBillingInfo& info, const Text& reply) {
  info.Money = AmountOf(reply, info.RealmId == 1 ? "MONEY" : "ACCOUNT_MONEY");
  info.Overdraft = AmountOf(reply, "ACCOUNT_OVERDRAFT");
  if (info.RealmId != 3) info.Tariff = GetTagValue(reply, "TARIF_PLAN_COMMENT");
  if (info.RealmId == 2) {
    const Text change = GetTagValue(reply, "TARIF_CHANGE_TIME");
    const Text registration = GetTagValue(reply, "REG_DATE");
    CountTariffDays(registration, change, info.TariffDays, info.TariffDaysLeft);
  }
}

// The tariff of a realm-3 account from the phone services.
void LookUpActiveServices(TBillingInfo& info, platform::InetHandle session) {
  const TEndpoint& row = PhoneServicesEndpoint;
  InetHandleScope connection(OpenConnection(session, row.Host, row.Port));
  if (!Step(info, connection.Get())) return;
  InetHandleScope request(
      OpenRequest(connection.Get(), row.ObjectPath, row.ExtraFlags));
  if (!Step(info, request.Get())) return;
  const Text body = BuildSoapRequest(
      "GetPhoneActiveServices", billing::PhoneServicesNamespace,
      {"sessionID", "userIP", "startLevel"},
      {info.SessionId, info.UserIp, IntToText(2)});
  Text reply;
  if (RunExchange(info, request.Get(), row.Host, body, SoapContentType,
                  HeaderModeAdd, reply))
    info.Tariff = GetTagValue(reply, "TARIF_PLAN_NAME");
}

// Ends the card service's session. Only the send counts: a connection or
// request that cannot be opened leaves Success and ErrorText as they were,
// and the response is not read.
void SignOff(TBillingInfo& info, platform::InetHandle session) {
  const TEndpoint& row = Endpoints[1];
  InetHandleScope connection(OpenConnection(session, row.Host, row.Port));
  if (!connection.Get()) return;
  InetHandleScope request(OpenRequest(connection.Get(), row.ObjectPath, row.ExtraFlags));
  if (!request.Get()) return;
  const Text body = BuildSoapRequest("Logoff", billing::CardServiceNamespace,
                                     {"sessionID", "userIP"},
                                     {info.SessionId, info.UserIp});
  AddRequestHeaders(request.Get(), row.Host, body, SoapContentType, HeaderModeAdd);
  Step(info, SendRequest(request.Get(), body));
}

}  // namespace

void QueryCardService(TBillingInfo& info, const char* login,
                      const char* password, platform::InetHandle request,
                      const Text& host) {
  Text reply;
  const Text realmLookup = BuildSoapRequest("GetRealmIdByCard", billing::CardServiceNamespace,
                                            {"CardName"}, {login});
  if (!RunExchange(info, request, host, realmLookup, SoapContentType,
                   HeaderModeAdd, reply))
    return;
  info.RealmId = ParseIntOrZero(GetTagValue(reply, "GetRealmIdByCardResult"));

  const Text signIn = BuildSoapRequest(
      "LoginByRealmID2", billing::CardServiceNamespace,
      {"realmID", "login", "password", "userIP"},
      {IntToText(info.RealmId), login, password, "127.0.0.1"});
  if (!RunExchange(info, request, host, signIn, SoapContentType,
                   HeaderModeReplace, reply))
    return;
  info.SessionId = GetTagValue(reply, "sessionID");
  info.UserIp = GetTagValue(reply, "userIP");

  const Text cardInformation = BuildSoapRequest(
      "GetCardInfo", billing::CardServiceNamespace, {"sessionID", "userIP"},
      {info.SessionId, info.UserIp});
  if (!RunExchange(info, request, host, cardInformation, SoapContentType,
                   HeaderModeReplace, reply))
    return;
  ReadCardInformation(info, reply);
}

void FinishCardService(TBillingInfo& info, platform::InetHandle session) {
  if (info.RealmId == 3) LookUpActiveServices(info, session);
  SignOff(info, session);
}
