// Tables for people: columns padded to the same width in characters, so
// that Cyrillic text lines up.
#pragma once

#include <string>
#include <vector>

namespace host {

// The number of characters of a UTF-8 text: its bytes that do not continue
// a character. (Every character the module and the host give takes one
// column.)
size_t TextWidth(const std::string& utf8);

// A text for a cell: C0 and C1 control characters and DEL become spaces,
// so that a tab or line break in a server's text cannot break the table.
std::string TableCell(const std::string& utf8);

// The rows, the first being the titles, each column as wide as its widest
// cell, two spaces between columns; right[i] aligns column i on the right.
// Every row has right.size() cells; the last column gets no spaces after
// its text.
std::string TextTable(const std::vector<std::vector<std::string>>& rows,
                      const std::vector<bool>& right);

}  // namespace host
