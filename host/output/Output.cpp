// What the host prints: text lines, numbers and JSON.
#include "host/output/Output.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/terminal/Console.h"

namespace host {

std::string Line(const std::string& label, const std::string& value) {
  std::string line = label + ":";
  if (line.size() < 18) line.resize(18, ' ');
  else line += ' ';
  return line + value + "\n";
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
