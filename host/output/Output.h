// What the host prints: labelled text lines, numbers, and JSON objects
// (nlohmann/json, members in the order they are added).
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace host {

using Json = nlohmann::ordered_json;

// Lines of the text form, each "Label:", the value and a line break, the
// values in one column: after the widest label, at column 18 at least (by
// characters, so that a translated label lines up too).
std::string Lines(const std::vector<std::pair<std::string, std::string>>& labelled);

// `text` in double quotes, as captions are shown.
inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The shortest decimal form that reads back as the same double, with "."
// as the decimal point ("152.4", "300", "-0.5"); "nan"/"inf" forms for the
// values that have no decimal one.
std::string FormatNumber(double value);

// FormatNumber's form as people read it in the chosen language: "152,4" in
// Russian (Wording.h).
std::string ShownNumber(double value);

// A number for JSON: null where it is not finite (JSON has no form for it).
Json JsonNumber(double value);

// One JSON value on one line, compact, followed by a line break.
std::string JsonLine(const Json& json);

// Prints JsonLine(json) on standard output.
void PrintJson(const Json& json);

}  // namespace host
