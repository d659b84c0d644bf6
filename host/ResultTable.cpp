// The table of check-all, for people: columns padded to the same width in
// characters.
#include <array>

#include "host/CheckResults.h"

namespace host {
namespace {

constexpr size_t kColumns = 6;
using Row = std::array<std::string, kColumns>;

const Row kTitles = {"Login", "Balance", "Overdraft", "Tariff", "Days left",
                     "Status"};
// Amounts and counts are aligned on the right.
constexpr std::array<bool, kColumns> kRight = {false, true, true,
                                               false, true, false};
constexpr char kNone[] = "-";

// The number of characters of a UTF-8 text: its bytes that do not continue
// a character. (Every character the module can give takes one column.)
size_t Width(const std::string& utf8) {
  size_t width = 0;
  for (unsigned char c : utf8) width += (c & 0xC0) != 0x80;
  return width;
}

// A text for a cell: C0 and C1 control characters and DEL become spaces,
// so that a tab or line break in a server's text cannot break the table.
std::string Cell(const std::string& utf8) {
  std::string cell;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == 0xC2 && i + 1 < utf8.size() &&
        static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      cell += ' ';  // U+0080 to U+009F
      ++i;
    } else {
      cell += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
    }
  }
  return cell;
}

Row ResultRow(const CheckResult& r, const std::string& minimum) {
  const AccountState& s = r.state;
  if (!s.ok) return {Cell(r.login), kNone, kNone, kNone, kNone, Cell(s.error)};
  return {Cell(r.login),
          FormatNumber(s.money),
          FormatNumber(s.overdraft),
          Cell(s.tariff),
          s.tariffDaysLeft == -1 ? kNone : std::to_string(s.tariffDaysLeft),
          r.low ? "ok, below " + minimum : "ok"};
}

std::string Padded(const std::string& text, size_t width, bool right) {
  const std::string pad(width - Width(text), ' ');
  return right ? pad + text : text + pad;
}

}  // namespace

std::string ResultTable(const std::vector<CheckResult>& results,
                        const std::string& minimum) {
  std::vector<Row> rows = {kTitles};
  for (const CheckResult& r : results) rows.push_back(ResultRow(r, minimum));
  std::array<size_t, kColumns> widths = {};
  for (const Row& row : rows) {
    for (size_t i = 0; i < kColumns; ++i)
      if (Width(row[i]) > widths[i]) widths[i] = Width(row[i]);
  }
  std::string table;
  for (const Row& row : rows) {
    std::string line;
    for (size_t i = 0; i + 1 < kColumns; ++i)
      line += Padded(row[i], widths[i], kRight[i]) + "  ";
    table += line + row[kColumns - 1] + "\n";
  }
  return table;
}

}  // namespace host
