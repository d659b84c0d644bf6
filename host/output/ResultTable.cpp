// The table of check-all, for people.
#include "host/check/CheckResults.h"
#include "host/output/TextTable.h"
#include "host/output/Translation.h"
#include "host/output/Wording.h"

namespace host {
namespace {

using Row = std::vector<std::string>;

const char* const kTitles[] = {N_("Login"),  N_("Balance"),          N_("Overdraft"),
                              N_("Tariff"), N_("Tariff days left"), N_("Status")};
// Amounts and counts are aligned on the right.
const std::vector<bool> kRight = {false, true, true, false, true, false};
constexpr char kNone[] = "-";

// "ok" when there is nothing to say, else what needs looking at.
std::string Status(const CheckResult& r, const std::string& minimum) {
  std::vector<std::string> marks;
  if (r.low)
    marks.push_back(
        Filled(Translated("balance below {amount}"), {{"amount", WithDecimalPoint(minimum)}}));
  if (!r.runOut.soon.empty()) marks.push_back(r.runOut.soon);
  // TRANSLATORS: the status of an account that needs no looking at.
  if (marks.empty()) return Translated("ok");
  std::string status = marks[0];
  for (size_t i = 1; i < marks.size(); ++i) status += ", " + marks[i];
  return status;
}

Row ResultRow(const CheckResult& r, const std::string& minimum) {
  const AccountState& s = r.state;
  if (!s.ok)
    return {TableCell(r.login), kNone, kNone, kNone, kNone, TableCell(s.error)};
  return {TableCell(r.login),
          ShownNumber(s.money),
          ShownNumber(s.overdraft),
          TableCell(s.tariff),
          s.tariffDaysLeft == -1 ? kNone : std::to_string(s.tariffDaysLeft),
          Status(r, minimum)};
}

}  // namespace

std::string ResultTable(const std::vector<CheckResult>& results,
                        const std::string& minimum) {
  std::vector<Row> rows(1);
  for (const char* title : kTitles) rows[0].push_back(Translated(title));
  for (const CheckResult& r : results) rows.push_back(ResultRow(r, minimum));
  return TextTable(rows, kRight);
}

}  // namespace host
