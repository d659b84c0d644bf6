/*
 * Picks table entries by command id or account kind; the sign-in page and form data share one kind
 * lookup.
 */
#include "module/ModuleChoices.h"

#include "billing/AccountKind.h"
#include "module/FixedAddresses.h"
#include "module/resources/resource_ids.h"
#include "text/StringHelpers.h"

const char* PaymentPageFor(uint32_t commandId) {
  const uint32_t index = commandId - IDC_PAY_FIRST;  // wraps below 40001
  if (index >= IDC_PAY_LAST - IDC_PAY_FIRST + 1) return nullptr;
  // Entry 0 is never returned: 40001 gives index 0 and PaymentPages[1], 40007 gives
  // PaymentPages[7].
  return module::PaymentPages[index + 1];
}

const char* SignInPageFor(const char* login) {
  return module::SignInPages[AccountKind(login)];
}

Text SignInPostData(const char* login, const char* password) {
  return FormatText(module::SignInPostFormats[AccountKind(login)],
                    {login ? login : "", password ? password : ""});
}
