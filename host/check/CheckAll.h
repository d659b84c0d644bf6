// The check-all command: every account of an accounts file, checked several
// at once, written as a table, JSON Lines or Prometheus text.
#pragma once

#include "host/cli/Commands.h"

namespace host {

constexpr char kCheckAllName[] = "check-all";
constexpr char kCheckAllSynopsis[] =
    "check-all FILE [--jobs N] [--prometheus] [--output FILE] "
    "[--min-balance AMOUNT]";

// Reads the accounts file (refused on Linux when its group or others have
// access), reports each line that names no account it can check on
// standard error, checks the rest with --jobs threads, and writes the
// results in the order of the file, to standard output or --output.
// Returns kExitOk, kExitFailure when any check or line failed or the output
// could not be written or the checks not recorded, or kExitLowBalance when
// every check succeeded but a balance is below --min-balance or an account
// runs out within --min-days.
int RunCheckAll(const Context& context);

}  // namespace host
