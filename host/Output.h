// Text conversions, the two output streams and a small JSON writer.
//
// Inside the host every text is UTF-8. The module's texts are in the ANSI
// code page and come in through AnsiToUtf8 (CP_ACP -> UTF-16 -> UTF-8);
// texts for the module go out through WideToAnsi.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

std::string AnsiToUtf8(const char* ansi);
std::string WideToUtf8(const std::wstring& wide);
std::wstring Utf8ToWide(const std::string& utf8);
// False when some character has no form in the ANSI code page.
bool WideToAnsi(const std::wstring& wide, std::string* ansi);

// Writes UTF-8 text to stdout / stderr. A console gets it through
// WriteConsoleW (so that it shows whatever the console's code page); a file
// or pipe gets the UTF-8 bytes unchanged (fwrite on a binary stream).
void WriteOut(const std::string& utf8);
void WriteErr(const std::string& utf8);

// The shortest decimal form that reads back as the same double, with "."
// as the decimal point ("152.4", "300", "-0.5"); "nan"/"inf" forms for the
// values JSON has no number for.
std::string FormatNumber(double value);

// A JSON string literal, quotes included, for UTF-8 text.
std::string JsonString(const std::string& utf8);

// Builds one JSON object, members in the order they are added.
class JsonObject {
 public:
  JsonObject& Add(const std::string& key, const std::string& utf8);
  JsonObject& Add(const std::string& key, const char* utf8);
  JsonObject& Add(const std::string& key, bool value);
  JsonObject& Add(const std::string& key, double value);  // null if not finite
  JsonObject& Add(const std::string& key, int64_t value);
  JsonObject& AddNull(const std::string& key);
  JsonObject& AddRaw(const std::string& key, const std::string& json);
  std::string Str() const { return "{" + body_ + "}"; }

 private:
  void Key(const std::string& key);
  std::string body_;
};

// A JSON array of already-encoded values.
std::string JsonArray(const std::vector<std::string>& values);

}  // namespace host
