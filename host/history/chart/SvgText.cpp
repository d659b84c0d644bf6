// Texts of the SVG charts: XML escaping, width estimates, fixed-point
// numbers and UTC dates.
#include "host/history/chart/SvgText.h"

#include <charconv>
#include <cmath>
#include <initializer_list>

namespace host {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;
constexpr char kEllipsis[] = "\xE2\x80\xA6";  // U+2026

// The code point of the UTF-8 sequence at text[*i], moving *i past it; an
// ill-formed sequence (overlong, surrogate, beyond U+10FFFF, cut short)
// gives U+FFFD and moves one byte.
uint32_t NextCodePoint(const std::string& text, size_t* i) {
  const unsigned char lead = static_cast<unsigned char>(text[*i]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2
                : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
  if (length == 1) {
    ++*i;
    return lead;
  }
  if (length == 0 || *i + length > text.size()) {
    ++*i;
    return kReplacement;
  }
  uint32_t code = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[*i + k]);
    if ((next & 0xC0) != 0x80) {
      ++*i;
      return kReplacement;
    }
    code = code << 6 | (next & 0x3F);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
    ++*i;
    return kReplacement;
  }
  *i += length;
  return code;
}

void AppendUtf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | code >> 6);
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | code >> 12);
    *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | code >> 18);
    *out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Bold glyphs are about a tenth wider.
constexpr double kBold = 1.12;

bool IsOneOf(uint32_t code, std::initializer_list<uint32_t> letters) {
  for (uint32_t letter : letters) {
    if (code == letter) return true;
  }
  return false;
}

// The advance of a Cyrillic letter (U+0400 to U+045F) in ems: DejaVu Sans'
// own advances, read for every letter in the regular face and in the bold
// one (divided by kBold), grouped so that no letter is wider than its
// group's figure. Russian labels are mostly of these letters, and the wide
// ones (Ж, Ш, Щ, Ю: 1.08 to 1.18 em) are twice as wide as the narrow.
double CyrillicAdvance(uint32_t code) {
  if (IsOneOf(code, {0x429, 0x428, 0x409, 0x416, 0x42E, 0x40A})) return 1.2;  // ЩШЉЖЮЊ
  if (IsOneOf(code, {0x42B, 0x41C, 0x424, 0x42A, 0x426})) return 0.95;       // ЫМФЪЦ
  if (code < 0x430) return 0.82;  // the other capitals
  if (IsOneOf(code, {0x449, 0x448, 0x459, 0x436, 0x45A, 0x444, 0x44E})) return 1.0;  // щшљжњфю
  if (IsOneOf(code, {0x44B, 0x43C})) return 0.85;  // ым
  return 0.74;  // the other small letters
}

// The advance of one character in ems, a little above DejaVu Sans' mean
// for its class (measured: Latin small 0.56, capital 0.67, digits 0.64),
// Cyrillic letter by letter.
double Advance(uint32_t code) {
  if (code == ' ') return 0.32;
  if (code >= '0' && code <= '9') return 0.64;
  if (code == 'm' || code == 'w' || code == 'M' || code == 'W') return 0.95;
  if (code >= 'a' && code <= 'z') return 0.6;
  if (code >= 'A' && code <= 'Z') return 0.75;
  if (code < 0x80) return 0.55;
  if (code >= 0x400 && code < 0x460) return CyrillicAdvance(code);
  if (code < 0x1100) return 0.8;
  return 1.0;  // East Asian and other wide scripts, symbols, the ellipsis
}


}  // namespace

std::string XmlText(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t code = NextCodePoint(utf8, &i);
    switch (code) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (code < 0x20 || code == 0x7F) out += ' ';
        else if (code == 0xFFFE || code == 0xFFFF) AppendUtf8(kReplacement, &out);
        else AppendUtf8(code, &out);
    }
  }
  return out;
}

double TextWidth(const std::string& utf8, double size, bool bold) {
  double ems = 0;
  for (size_t i = 0; i < utf8.size();) ems += Advance(NextCodePoint(utf8, &i));
  return ems * size * (bold ? kBold : 1.0);
}

std::string FitText(const std::string& utf8, double size, bool bold, double width) {
  if (TextWidth(utf8, size, bold) <= width) return utf8;
  const double room = width - TextWidth(kEllipsis, size, bold);
  const double em = size * (bold ? kBold : 1.0);
  double used = 0;
  size_t end = 0;
  for (size_t i = 0; i < utf8.size();) {
    const double advance = Advance(NextCodePoint(utf8, &i)) * em;
    if (used + advance > room) break;
    used += advance;
    end = i;
  }
  return utf8.substr(0, end) + kEllipsis;
}

std::string Fixed(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::fixed, decimals);
  std::string text(buffer, result.ptr);
  // A negative value that rounds to zero is written without its sign.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
    text.erase(0, 1);
  return text;
}

std::string Shortest(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace host
