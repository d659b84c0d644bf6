// Tables for people, padded by characters.
#include "host/output/TextTable.h"

namespace host {

size_t TextWidth(const std::string& utf8) {
  size_t width = 0;
  for (unsigned char c : utf8) width += (c & 0xC0) != 0x80;
  return width;
}

namespace {

std::string Padded(const std::string& text, size_t width, bool right) {
  const std::string pad(width - TextWidth(text), ' ');
  return right ? pad + text : text + pad;
}

}  // namespace

std::string TableCell(const std::string& utf8) {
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

std::string TextTable(const std::vector<std::vector<std::string>>& rows,
                      const std::vector<bool>& right) {
  const size_t columns = right.size();
  std::vector<size_t> widths(columns, 0);
  for (const auto& row : rows) {
    for (size_t i = 0; i < columns; ++i)
      if (TextWidth(row[i]) > widths[i]) widths[i] = TextWidth(row[i]);
  }
  std::string table;
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i + 1 < columns; ++i)
      line += Padded(row[i], widths[i], right[i]) + "  ";
    // The last column gets no trailing spaces; aligned on the right, it is
    // padded before its text as the others are.
    const size_t last = columns - 1;
    table += line + (right[last] ? Padded(row[last], widths[last], true) : row[last]) + "\n";
  }
  return table;
}

}  // namespace host
