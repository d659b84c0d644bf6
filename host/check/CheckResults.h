// The results of check-all and its three forms of output: a table for
// people, JSON Lines, and the Prometheus text exposition format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/check/AccountCheck.h"

namespace host {

// What --record adds to a successful check: when its forecast says the
// money runs out, and the mark of an account whose money runs out within
// --min-days ("money runs out in 3 days").
struct RunOut {
  bool known = false;
  int64_t at = 0;  // Unix time, seconds
  std::string soon;
};

struct CheckResult {
  std::string login;  // UTF-8, as the accounts file has it
  AccountState state;
  double startedAt = 0;  // when the check began, Unix time in seconds
  double seconds = 0;    // how long the check took
  bool low = false;    // succeeded with a balance below --min-balance
  RunOut runOut;
};

// The table: a line of titles, then one line an account with its login,
// balance, overdraft, tariff, tariff days left, and its status: the error
// text of a failed check, else "ok" when there is nothing to say, or what
// needs looking at: "balance below MINIMUM" (--min-balance) and the mark of
// money that runs out within --min-days ("money runs out in 3 days"),
// joined by ", ". Columns are padded by characters, not bytes, so that
// Cyrillic text lines up; a control character in a text becomes a space.
std::string ResultTable(const std::vector<CheckResult>& results,
                        const std::string& minimum);

// JSON Lines: one object an account, "login", the members of `check --json`,
// then "seconds".
std::string ResultJsonLines(const std::vector<CheckResult>& results);

// The text exposition format for node_exporter's textfile collector: the
// gauges vorn_balance, vorn_overdraft,
// vorn_tariff_period_end_timestamp_seconds, vorn_check_success and
// vorn_check_duration_seconds, each with its HELP and TYPE lines and one
// sample an account, labelled with its login. A failed check gives only
// vorn_check_success 0 and its duration; a tariff without a day count
// gives no period end. With --record, the accounts with a run-out
// forecast also get vorn_balance_runout_timestamp_seconds.
std::string ResultPrometheus(const std::vector<CheckResult>& results);

// The duration as the outputs give it: seconds, to the millisecond.
double RoundedSeconds(double seconds);

}  // namespace host
