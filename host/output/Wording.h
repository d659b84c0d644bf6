// Texts with values in them, kept whole so that a translation can take
// each as one message: named places filled in, counts in the form their
// number asks for, and numbers with the decimal point of the language.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host {

// `text` with each {NAME} of `values` replaced by its value; a {NAME} that
// is not among them stays as it is.
std::string Filled(const std::string& text,
                   const std::vector<std::pair<const char*, std::string>>& values);

// The translation of `one` (the English text for 1) or `many` (for any
// other number) in the form that `count` takes in the chosen language
// (ngettext), with {count} replaced by the number.
std::string CountText(int64_t count, const char* one, const char* many);

// A number written with "." (FormatNumber, "%.2f") as people read it in the
// chosen language: "440,62" in Russian. Never for JSON, Prometheus or SVG
// coordinates, which keep the ".".
std::string WithDecimalPoint(const std::string& number);

}  // namespace host
