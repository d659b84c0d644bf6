#include "host/Output.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace host {
namespace {

std::wstring MultiToWide(UINT codePage, const char* text, int length) {
  if (length == 0) return std::wstring();
  const int n = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text, length, &wide[0], n);
  return wide;
}

std::string WideToMulti(UINT codePage, const std::wstring& wide,
                        BOOL* usedDefault) {
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr,
                                    0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), length, &out[0], n, nullptr,
                      usedDefault);
  return out;
}

void Write(DWORD which, FILE* stream, const std::string& utf8) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr &&
      GetConsoleMode(handle, &mode)) {
    fflush(stream);
    const std::wstring wide = Utf8ToWide(utf8);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                  &written, nullptr);
    return;
  }
  static bool binaryOut = false, binaryErr = false;
  bool& binary = stream == stdout ? binaryOut : binaryErr;
  if (!binary) {
    _setmode(_fileno(stream), _O_BINARY);
    binary = true;
  }
  fwrite(utf8.data(), 1, utf8.size(), stream);
  fflush(stream);
}

}  // namespace

std::string AnsiToUtf8(const char* ansi) {
  if (ansi == nullptr) return std::string();
  return WideToUtf8(
      MultiToWide(CP_ACP, ansi, static_cast<int>(std::strlen(ansi))));
}

std::string WideToUtf8(const std::wstring& wide) {
  return WideToMulti(CP_UTF8, wide, nullptr);
}

std::wstring Utf8ToWide(const std::string& utf8) {
  return MultiToWide(CP_UTF8, utf8.data(), static_cast<int>(utf8.size()));
}

bool WideToAnsi(const std::wstring& wide, std::string* ansi) {
  // UTF-8 as the ANSI code page takes no default-character flag.
  BOOL usedDefault = FALSE;
  *ansi = WideToMulti(CP_ACP, wide, GetACP() == CP_UTF8 ? nullptr : &usedDefault);
  if (usedDefault) return false;
  // A character that maps to '?' without the flag, or a lost zero: compare
  // the round trip.
  return MultiToWide(CP_ACP, ansi->data(), static_cast<int>(ansi->size())) ==
         wide;
}

void WriteOut(const std::string& utf8) { Write(STD_OUTPUT_HANDLE, stdout, utf8); }
void WriteErr(const std::string& utf8) { Write(STD_ERROR_HANDLE, stderr, utf8); }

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

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

void JsonObject::Key(const std::string& key) {
  if (!body_.empty()) body_ += ',';
  body_ += JsonString(key);
  body_ += ':';
}

JsonObject& JsonObject::Add(const std::string& key, const std::string& utf8) {
  Key(key);
  body_ += JsonString(utf8);
  return *this;
}

JsonObject& JsonObject::Add(const std::string& key, const char* utf8) {
  return Add(key, std::string(utf8 ? utf8 : ""));
}

JsonObject& JsonObject::Add(const std::string& key, bool value) {
  Key(key);
  body_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::Add(const std::string& key, double value) {
  Key(key);
  body_ += std::isfinite(value) ? FormatNumber(value) : "null";
  return *this;
}

JsonObject& JsonObject::Add(const std::string& key, int64_t value) {
  Key(key);
  body_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::AddNull(const std::string& key) {
  Key(key);
  body_ += "null";
  return *this;
}

JsonObject& JsonObject::AddRaw(const std::string& key, const std::string& json) {
  Key(key);
  body_ += json;
  return *this;
}

std::string JsonArray(const std::vector<std::string>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += values[i];
  }
  return out + "]";
}

}  // namespace host
