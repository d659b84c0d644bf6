// The card service's dialogue: realm lookup, sign-in, card information,
// the realm-3 active-services lookup and the sign-off.
#include "billing/CardService.h"

#include "billing/Endpoints.h"
#include "billing/Exchange.h"
#include "billing/ReplyValues.h"
#include "billing/SoapAnswer.h"
#include "billing/TariffDays.h"
#include "module/FixedAddresses.h"
#include "text/SoapEnvelope.h"
#include "text/StringHelpers.h"

namespace {

// Carries a card account through its SOAP calls. QueryCardService makes three calls on one request
// handle, each needing values from the one before: the realm goes into the sign-in, and the
// session ID and user address from the sign-in go into the later calls. FinishCardService then
// opens new connections for what is left. All results and the current outcome are kept in
// TBillingInfo, and a failed call ends QueryCardService at once.
constexpr ReplyValues::Form CardReplies = ReplyValues::Form::XmlText;

// One call of the dialogue on a request handle: gives Success. Only a
// whole SOAP answer to the operation counts; any other reply fails the
// call as a response that is not valid (ERROR_HTTP_INVALID_SERVER_RESPONSE),
// the code the transport gives for a reply that is no HTTP answer: what it
// holds cannot be told from a cut answer.
bool Call(TBillingInfo& info, platform::InetHandle request, const Text& host,
          const char* operation, const Text& body, int headerMode, const TDeadline& deadline,
          Text& reply) {
  if (!RunExchange(info, request, host, body, SoapContentType, headerMode, deadline, reply))
    return false;
  return IsWholeSoapAnswer(reply, operation) ||
         Step(info, FailWith(platform::ERROR_HTTP_INVALID_SERVER_RESPONSE));
}

// The values of the card information that its realm reads. An answer that
// holds none of them (an empty response element) fails as one that is not
// valid: read leniently it would give a balance of 0, which a host takes
// for the account's and a history keeps as a fall to 0. One value is
// enough; those missing beside it read as 0 or empty.
void ReadCardInformation(TBillingInfo& info, const Text& reply) {
  ReplyValues values(reply, CardReplies);
  info.Money = values.AmountOf(info.RealmId == 1 ? "MONEY" : "ACCOUNT_MONEY");
  info.Overdraft = values.AmountOf("ACCOUNT_OVERDRAFT");
  if (info.RealmId != 3) info.Tariff = values.TextOf("TARIF_PLAN_COMMENT");
  if (info.RealmId == 2) {
    const Text change = values.TextOf("TARIF_CHANGE_TIME");
    const Text registration = values.TextOf("REG_DATE");
    CountTariffDays(registration, change, info.TariffDays, info.TariffDaysLeft);
  }
  if (ReadWhole(info, values) && !values.HeldAny())
    Step(info, FailWith(platform::ERROR_HTTP_INVALID_SERVER_RESPONSE));
}

// The tariff of a realm-3 account from the phone services.
void LookUpActiveServices(TBillingInfo& info, platform::InetHandle session,
                          const TDeadline& deadline) {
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
  if (!Call(info, request.Get(), row.Host, "GetPhoneActiveServices", body, HeaderModeAdd,
            deadline, reply))
    return;
  ReplyValues values(reply, CardReplies);
  info.Tariff = values.TextOf("TARIF_PLAN_NAME");
  // A tariff that may lack bytes is not kept, as after a failed lookup.
  if (!ReadWhole(info, values)) info.Tariff = Text();
}

// Ends the card service's session. Only the send counts: a connection or
// request that cannot be opened leaves Success and ErrorText as they were,
// and the response is not read.
void SignOff(TBillingInfo& info, platform::InetHandle session, const TDeadline& deadline) {
  const TEndpoint& row = Endpoints[1];
  InetHandleScope connection(OpenConnection(session, row.Host, row.Port));
  if (!connection.Get()) return;
  InetHandleScope request(OpenRequest(connection.Get(), row.ObjectPath, row.ExtraFlags));
  if (!request.Get()) return;
  const Text body = BuildSoapRequest("Logoff", billing::CardServiceNamespace,
                                     {"sessionID", "userIP"},
                                     {info.SessionId, info.UserIp});
  AddRequestHeaders(request.Get(), row.Host, body, SoapContentType, HeaderModeAdd);
  // Step overwrites Success and ErrorText, so the send decides the outcome of the whole check,
  // even after a failed tariff lookup.
  Step(info, SendRequest(request.Get(), body, deadline));
}

}  // namespace

void QueryCardService(TBillingInfo& info, const char* login,
                      const char* password, platform::InetHandle request,
                      const Text& host, const TDeadline& deadline) {
  Text reply;
  const Text realmLookup = BuildSoapRequest("GetRealmIdByCard", billing::CardServiceNamespace,
                                            {"CardName"}, {login});
  if (!Call(info, request, host, "GetRealmIdByCard", realmLookup, HeaderModeAdd, deadline,
            reply))
    return;
  ReplyValues realm(reply, CardReplies);
  info.RealmId = realm.NumberOf("GetRealmIdByCardResult");
  if (!ReadWhole(info, realm)) return;

  const Text signIn = BuildSoapRequest(
      "LoginByRealmID2", billing::CardServiceNamespace,
      {"realmID", "login", "password", "userIP"},
      {IntToText(info.RealmId), login, password, "127.0.0.1"});
  if (!Call(info, request, host, "LoginByRealmID2", signIn, HeaderModeReplace, deadline, reply))
    return;
  ReplyValues session(reply, CardReplies);
  info.SessionId = session.TextOf("sessionID");
  info.UserIp = session.TextOf("userIP");
  if (!ReadWhole(info, session)) return;

  const Text cardInformation = BuildSoapRequest(
      "GetCardInfo", billing::CardServiceNamespace, {"sessionID", "userIP"},
      {info.SessionId, info.UserIp});
  if (!Call(info, request, host, "GetCardInfo", cardInformation, HeaderModeReplace, deadline,
            reply))
    return;
  ReadCardInformation(info, reply);
}

void FinishCardService(TBillingInfo& info, platform::InetHandle session,
                       const TDeadline& deadline) {
  // The lookup must come first because it uses the session that the sign-off ends. Its failure
  // does not stop the sign-off: if that send then succeeds, the check succeeds with an empty
  // tariff.
  if (info.RealmId == 3) LookUpActiveServices(info, session, deadline);
  SignOff(info, session, deadline);
}
