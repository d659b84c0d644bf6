// What the host prints: text lines, numbers and JSON.
#include "host/output/Output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/output/TextTable.h"
#include "host/output/Wording.h"
#include "host/terminal/Console.h"

namespace host {

std::string Lines(const std::vector<std::pair<std::string, std::string>>& labelled) {
  size_t column = 18;
  for (const auto& line : labelled) column = std::max(column, TextWidth(line.first) + 2);
  std::string lines;
  for (const auto& line : labelled) {
    lines += line.first + ":" + std::string(column - TextWidth(line.first) - 1, ' ') +
             line.second + "\n";
  }
  return lines;
}

std::string FormatNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  bool found = false;
  // Plain decimals for everyday amounts ("300", not "3e+02") ...
  if (std::fabs(value) < 1e15) {
    for (int decimals = 0; decimals <= 17 && !found; ++decimals) {
      std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
      found = std::strtod(buffer, nullptr) == value;
    }
  }
  // ... and the shortest exponent form for the rest.
  for (int precision = 1; precision <= 17 && !found; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    found = std::strtod(buffer, nullptr) == value;
  }
  std::string text = buffer;
  // The C locale gives "."; make sure of it whatever the runtime does.
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  return text;
}

std::string ShownNumber(double value) { return WithDecimalPoint(FormatNumber(value)); }

Json JsonNumber(double value) {
  return std::isfinite(value) ? Json(value) : Json(nullptr);
}

std::string JsonLine(const Json& json) {
  // Compact, non-ASCII characters as they are; a text that is not UTF-8
  // (none should be) gets U+FFFD rather than ending the program.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

void PrintJson(const Json& json) { WriteOut(JsonLine(json)); }

}  // namespace host
