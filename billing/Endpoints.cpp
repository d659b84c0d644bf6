#include "billing/Endpoints.h"

#include "module/FixedAddresses.h"
#include "platform/platform.h"

const TEndpoint Endpoints[2] = {
    {billing::BillingHost, 80, "/v2/VORNOnLine/v2/get_card_info.asp", 0},
    {billing::CardsHost, 9001, "/service.asmx", platform::INTERNET_FLAG_SECURE},
};

const TEndpoint PhoneServicesEndpoint = {billing::PhonesHost, 9002,
                                         "/service.asmx",
                                         platform::INTERNET_FLAG_SECURE};
