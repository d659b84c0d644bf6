// What the host prints: labelled text lines, numbers, and JSON objects
// (nlohmann/json, members in the order they are added).
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace host {

using Json = nlohmann::ordered_json;

// One line of the text form: "Label:" padded to 18 columns, the value and a
// line break.
std::string Line(const std::string& label, const std::string& value);

// `text` in double quotes, as captions are shown.
inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The shortest decimal form that reads back as the same double, with "."
// as the decimal point ("152.4", "300", "-0.5"); "nan"/"inf" forms for the
// values that have no decimal one.
std::string FormatNumber(double value);

// A number for JSON: null where it is not finite (JSON has no form for it).
Json JsonNumber(double value);

// One JSON value on one line, compact, followed by a line break.
std::string JsonLine(const Json& json);

// Prints JsonLine(json) on standard output.
void PrintJson(const Json& json);

}  // namespace host
