// Day counts of a card account's tariff from the dates of its card
// information.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "text/Text.h"

// Fills year, month, day, hour, minute and second from a text shaped like
// "2011-05-12 10:20:30" (any separators; anything after position 19 is
// ignored). Day of week and milliseconds stay as they were.
void ParseDateTime(const Text& text, platform::SystemTime& time);

// Whole days from the registration to the tariff change, and from now to
// the change (negative once passed). Writes neither when either date's
// year reads as 0.
void CountTariffDays(const Text& registration, const Text& change,
                     int32_t& tariffDays, int32_t& tariffDaysLeft);
