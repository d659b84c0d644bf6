// Texts of the SVG charts: labels made safe for XML and fitted to a width,
// numbers that read the same in every locale.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// UTF-8 text as XML character data or attribute value: &, <, >, " and '
// escaped, control characters (which XML 1.0 forbids, and which would break
// a label's line) as spaces, and bytes that are not UTF-8 as U+FFFD.
std::string XmlText(const std::string& utf8);

// An estimate of the width of a line of UTF-8 text in DejaVu Sans (or a
// like sans-serif font) at `size` pixels, on the generous side of the
// glyphs' mean advances so that a label fitted with it stays in its box.
double TextWidth(const std::string& utf8, double size, bool bold);

// The text, or its longest beginning (whole characters) followed by "…",
// whose TextWidth is at most `width`.
std::string FitText(const std::string& utf8, double size, bool bold, double width);

// `value` with `decimals` digits after a ".", whatever the C locale says
// ("-12.50"); "0" for a value that is not finite.
std::string Fixed(double value, int decimals);

// The shortest decimal form that reads back as the same double ("0.1",
// "1e+21"), whatever the C locale says; "0" for a value that is not finite.
std::string Shortest(double value);

}  // namespace host
