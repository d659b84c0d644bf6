// The table of check-all, for people.
#include "host/check/CheckResults.h"
#include "host/output/TextTable.h"
#include "host/output/Wording.h"

namespace host {
namespace {

using Row = std::vector<std::string>;

const Row kTitles = {"Login", "Balance", "Overdraft", "Tariff", "Tariff days left",
                     "Status"};
// Amounts and counts are aligned on the right.
const std::vector<bool> kRight = {false, true, true, false, true, false};
constexpr char kNone[] = "-";

// "ok" when there is nothing to say, else what needs looking at.
std::string Status(const CheckResult& r, const std::string& minimum) {
  std::vector<std::string> marks;
  if (r.low) marks.push_back(Filled("balance below {amount}", {{"amount", minimum}}));
  if (!r.runOut.soon.empty()) marks.push_back(r.runOut.soon);
  if (marks.empty()) return "ok";
  std::string status = marks[0];
  for (size_t i = 1; i < marks.size(); ++i) status += ", " + marks[i];
  return status;
}

Row ResultRow(const CheckResult& r, const std::string& minimum) {
  const AccountState& s = r.state;
  if (!s.ok)
    return {TableCell(r.login), kNone, kNone, kNone, kNone, TableCell(s.error)};
  return {TableCell(r.login),
          FormatNumber(s.money),
          FormatNumber(s.overdraft),
          TableCell(s.tariff),
          s.tariffDaysLeft == -1 ? kNone : std::to_string(s.tariffDaysLeft),
          Status(r, minimum)};
}

}  // namespace

std::string ResultTable(const std::vector<CheckResult>& results,
                        const std::string& minimum) {
  std::vector<Row> rows = {kTitles};
  for (const CheckResult& r : results) rows.push_back(ResultRow(r, minimum));
  return TextTable(rows, kRight);
}

}  // namespace host
