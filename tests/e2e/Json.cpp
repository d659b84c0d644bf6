/*
 * Turns JSON text into a tree of Json values by recursive descent and gives lookups that tolerate
 * absent entries. Json::Parse runs one JsonParser over the text; ParseValue picks a branch from
 * the first character, and arrays and objects call it again for what they contain. The parse
 * methods share one cursor, pos_, which each moves past what it has consumed. A false result
 * passes up through every level, and Json::Parse then drops the partly built tree.
 */
#include "tests/e2e/Json.h"

#include <stdlib.h>

class JsonParser {
 public:
  explicit JsonParser(const std::string& text) : text_(text) {}

  bool ParseValue(Json& out) {
    SkipSpace();
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    if (c == '{') return ParseObject(out);
    if (c == '[') return ParseArray(out);
    if (c == '"') {
      out.kind_ = Json::Kind::String;
      return ParseString(out.string_);
    }
    if (Literal("true")) return Set(out, Json::Kind::Bool, true);
    if (Literal("false")) return Set(out, Json::Kind::Bool, false);
    if (Literal("null")) return Set(out, Json::Kind::Null, false);
    // Whatever is left must be a number, so a stray character such as ']' or ',' is rejected
    // there.
    return ParseNumber(out);
  }

  bool AtEnd() {
    SkipSpace();
    return pos_ == text_.size();
  }

 private:
  static bool Set(Json& out, Json::Kind kind, bool value) {
    out.kind_ = kind;
    out.boolean_ = value;
    return true;
  }

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t'))
      ++pos_;
  }

  // Moves the cursor only on a full match, so callers can try one word after another from the same
  // place.
  bool Literal(const char* word) {
    const std::string w(word);
    if (text_.compare(pos_, w.size(), w) != 0) return false;
    pos_ += w.size();
    return true;
  }

  bool ParseNumber(Json& out) {
    // strtod needs a terminated string, which c_str() gives; an unmoved end pointer means no
    // number was there.
    const char* start = text_.c_str() + pos_;
    char* end = nullptr;
    out.number_ = strtod(start, &end);
    if (end == start) return false;
    pos_ += static_cast<size_t>(end - start);
    out.kind_ = Json::Kind::Number;
    return true;
  }

  // Splits the code into six-bit groups behind a lead byte that tells the length: 0x422 becomes
  // 0xD0 0xA2.
  static void AppendUtf8(std::string& s, unsigned long code) {
    if (code < 0x80) {
      s += static_cast<char>(code);
    } else if (code < 0x800) {
      s += static_cast<char>(0xC0 | (code >> 6));
      s += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      s += static_cast<char>(0xE0 | (code >> 12));
      s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (code >> 18));
      s += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool ParseHex4(unsigned long& code) {
    if (pos_ + 4 > text_.size()) return false;
    code = strtoul(text_.substr(pos_, 4).c_str(), nullptr, 16);
    pos_ += 4;
    return true;
  }

  // Appends to `out` without clearing it, so callers pass an empty string.
  bool ParseString(std::string& out) {
    ++pos_;  // opening quote
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return false;
      const char e = text_[pos_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          unsigned long code = 0;
          if (!ParseHex4(code)) return false;
          if (code >= 0xD800 && code < 0xDC00 && Literal("\\u")) {
            unsigned long low = 0;
            if (!ParseHex4(low)) return false;
            // Joins a surrogate pair: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, code);
          break;
        }
        // Covers the quote, backslash and slash, which stand for themselves.
        default: out += e;
      }
    }
    return false;
  }

  bool ParseArray(Json& out) {
    out.kind_ = Json::Kind::Array;
    ++pos_;
    SkipSpace();
    // Only an empty array may close here; in "[1,]" the loop asks for another value at ']' and
    // fails.
    if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
    for (;;) {
      Json item;
      if (!ParseValue(item)) return false;
      out.items_.push_back(std::move(item));
      SkipSpace();
      if (pos_ >= text_.size()) return false;
      if (text_[pos_++] == ']') return true;
      // The cursor has already passed the character tested above, hence the look back by one.
      if (text_[pos_ - 1] != ',') return false;
    }
  }

  bool ParseObject(Json& out) {
    out.kind_ = Json::Kind::Object;
    ++pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
    for (;;) {
      SkipSpace();
      std::string key;
      if (pos_ >= text_.size() || text_[pos_] != '"' || !ParseString(key)) return false;
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_++] != ':') return false;
      Json value;
      if (!ParseValue(value)) return false;
      // A repeated key keeps its last value.
      out.members_[key] = std::move(value);
      SkipSpace();
      if (pos_ >= text_.size()) return false;
      if (text_[pos_++] == '}') return true;
      if (text_[pos_ - 1] != ',') return false;
    }
  }

  // Held by reference, so the text must outlive the parser.
  const std::string& text_;
  size_t pos_ = 0;
};

Json Json::Parse(const std::string& text) {
  JsonParser parser(text);
  Json value;
  // AtEnd rejects trailing text: "1 2" gives Null although "1" parses.
  if (!parser.ParseValue(value) || !parser.AtEnd()) return Json();
  return value;
}

const Json& Json::operator[](const std::string& key) const {
  // Static, so the returned reference stays valid and lookups can be chained through missing
  // members.
  static const Json null;
  auto found = members_.find(key);
  return found == members_.end() ? null : found->second;
}

const Json& Json::operator[](size_t index) const {
  static const Json null;
  return index < items_.size() ? items_[index] : null;
}
