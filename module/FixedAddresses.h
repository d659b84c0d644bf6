// The provider's hosts, the addresses built from them and the module's
// identifier. A build for the provider's real hosts changes this header
// alone: every endpoint, address and namespace of the module comes from it.
//
// The names below are reserved ones that never resolve on the public
// internet, so a subscriber's password cannot reach a stranger's server.
#pragma once

#define VORN_BILLING_HOST "billing.vorn.example"   // billing web form, port 80
#define VORN_ACCOUNT_HOST "lk.vorn.example"        // personal-account pages
#define VORN_PAYMENT_HOST "pay.vorn.example"       // top-up payment pages
#define VORN_CARDS_HOST "cards.vorn.example"       // card service, port 9001
#define VORN_PHONES_HOST "phones.vorn.example"     // phone services, port 9002

namespace module {

constexpr const char ModuleGuidText[] = "{7A06F969-D238-4F16-9F7F-72B180868DE5}";

constexpr const char RecoveryPage[] =
    "https://" VORN_ACCOUNT_HOST "/login/Restore.aspx";

// Indexed by AccountKind.
constexpr const char* const SignInPages[2] = {
    "http://" VORN_BILLING_HOST "/v2/detect.asp",
    "https://" VORN_ACCOUNT_HOST "/login/default.aspx",
};
constexpr const char* const SignInPostFormats[2] = {
    "Login=%s&Password=%s&B1=.",
    "Login=%s&Password=%s",
};

// Indexed 1 to 7 by the menu command identifier minus 40000; entry 0 unused.
constexpr const char* const PaymentPages[8] = {
    nullptr,
    "http://" VORN_PAYMENT_HOST "/payment/terminal",
    "http://" VORN_PAYMENT_HOST "/payment/mobile",
    "http://" VORN_PAYMENT_HOST "/payment/cashbox",
    "http://" VORN_PAYMENT_HOST "/payment/esystem",
    "http://" VORN_PAYMENT_HOST "/payment/credit",
    "http://" VORN_PAYMENT_HOST "/payment/bank",
    "http://" VORN_PAYMENT_HOST "/payment/shop",
};

constexpr const char ShellVerb[] = "open";

}  // namespace module

namespace billing {

constexpr const char BillingHost[] = VORN_BILLING_HOST;
constexpr const char CardsHost[] = VORN_CARDS_HOST;
constexpr const char PhonesHost[] = VORN_PHONES_HOST;
constexpr const char CardServiceNamespace[] = "VORN-CARDS-USER-SERVICE";
constexpr const char PhoneServicesNamespace[] = "http://" VORN_BILLING_HOST;

}  // namespace billing
