// Texts with values in them, kept whole so that a translation can take
// each as one message: named places filled in, and counts in the form
// their number asks for.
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

// One of two whole texts for `count`, `one` when it is 1 and `many` else
// (the rule of English, which ngettext's rule for the language takes over),
// with {count} replaced by the number.
std::string CountText(int64_t count, const char* one, const char* many);

}  // namespace host
