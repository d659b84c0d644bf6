// Texts with values in them: named places filled in, counts in their form,
// numbers with the language's decimal point.
#include "host/output/Wording.h"

#include "host/output/Translation.h"

namespace host {

std::string Filled(const std::string& text,
                   const std::vector<std::pair<const char*, std::string>>& values) {
  std::string filled;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('{', at);
    const size_t close = open == std::string::npos ? open : text.find('}', open);
    if (close == std::string::npos) break;
    filled.append(text, at, open - at);
    const std::string name = text.substr(open + 1, close - open - 1);
    const std::string* value = nullptr;
    for (const auto& v : values) {
      if (name == v.first) value = &v.second;
    }
    filled += value != nullptr ? *value : text.substr(open, close - open + 1);
    at = close + 1;
  }
  return filled + text.substr(at);
}

std::string CountText(int64_t count, const char* one, const char* many) {
  // ngettext counts in unsigned numbers: a negative one (none is shown) takes
  // the form of a large number.
  return Filled(TranslatedCount(one, many, static_cast<uint64_t>(count)),
                {{"count", std::to_string(count)}});
}

std::string WithDecimalPoint(const std::string& number) {
  // TRANSLATORS: the decimal point of the numbers in tables and charts:
  // "," where 440,62 is how an amount is written.
  const std::string point = TranslatedIn("decimal point", ".");
  const size_t at = number.find('.');
  return at == std::string::npos ? number : number.substr(0, at) + point + number.substr(at + 1);
}

}  // namespace host
