#include "billing/Endpoints.h"

#include "module/FixedAddresses.h"
#include "platform/platform.h"

namespace {

// The object path and extra flags of card accounts, which the phone
// services share with the card service.
constexpr const char CardObjectPath[] = "/service.asmx";
constexpr uint32_t CardExtraFlags = platform::INTERNET_FLAG_SECURE;

}  // namespace

const TEndpoint Endpoints[2] = {
    {billing::BillingHost, 80, "/v2/VORNOnLine/v2/get_card_info.asp", 0},
    {billing::CardsHost, 9001, CardObjectPath, CardExtraFlags},
};

const TEndpoint PhoneServicesEndpoint = {billing::PhonesHost, 9002, CardObjectPath,
                                         CardExtraFlags};
