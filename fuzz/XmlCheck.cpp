/*
 * Checks a document against a small XML grammar and lists its elements on the way. One pass over
 * the whole text first settles UTF-8 and the allowed characters, so the recursive descent that
 * follows can copy bytes without decoding them. The grammar methods share one position and one
 * result; when one records a fault it returns false, and its callers hand that up without reading
 * further. Elements met before a fault stay in the result.
 */
#include "fuzz/XmlCheck.h"

#include <stdint.h>

#include <set>

namespace xmlcheck {
namespace {

// Whether the code point may stand in an XML 1.0 document at all.
bool IsXmlChar(uint32_t c) {
  // The gaps between the ranges shut out zero and the other control characters below 0x20, the
  // surrogates 0xD800 to 0xDFFF, and 0xFFFE and 0xFFFF.
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF) of
// characters that XML allows; the offset of the first fault, or npos.
size_t FirstBadCharacter(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = bytes[i];
    size_t size = 1;
    // The minimum is the least code point that needs this many bytes. C0 80 decodes to 0, below
    // 0x80, and so is refused as overlong.
    uint32_t c = lead, minimum = 0;
    if (lead >= 0xC0 && lead < 0xE0) size = 2, c = lead & 0x1F, minimum = 0x80;
    else if (lead >= 0xE0 && lead < 0xF0) size = 3, c = lead & 0x0F, minimum = 0x800;
    else if (lead >= 0xF0 && lead < 0xF8) size = 4, c = lead & 0x07, minimum = 0x10000;
    else if (lead >= 0x80) return i;
    // Must come before the loop below, which reads up to size - 1 bytes past the lead.
    if (text.size() - i < size) return i;
    for (size_t k = 1; k < size; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return i;
      c = (c << 6) | (bytes[i + k] & 0x3F);
    }
    if (c < minimum || !IsXmlChar(c)) return i;
    i += size;
  }
  return std::string::npos;
}

// Does no checking of its own: the caller has passed the code point through IsXmlChar. 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Names are ASCII letters, "_" and ":" first, then also digits, "-" and
// "."; any non-ASCII character counts as a letter.
bool IsNameStart(char c) {
  // Each byte of a multi-byte character passes here, so a name cannot end in the middle of one.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// [A-Za-z] ([A-Za-z0-9._] | '-')*
bool IsEncodingName(const std::string& name) {
  // Setting bit 0x20 folds capitals onto small letters: 'A' (0x41) becomes 'a' (0x61).
  if (name.empty() || !((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z')) return false;
  for (char c : name)
    if (!IsNameChar(c) || c == ':' || static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Serves one document and one Run: position and result are not reset. The document is held by
// reference and has to outlive the checker.
class Checker {
 public:
  explicit Checker(const std::string& document) : doc_(document) {}

  Result Run() {
    result_.wellFormed = Document();
    return result_;
  }

 private:
  bool Document() {
    const size_t bad = FirstBadCharacter(doc_);
    if (bad != std::string::npos) return Error("not UTF-8 or not an XML character", bad);
    // A declaration counts only at byte 0. After a leading space, "<?xml" is taken for the root
    // element and fails because '?' cannot start a name.
    if (doc_.compare(0, 5, "<?xml") == 0 && !Declaration()) return false;
    SkipSpaces();
    if (!Peek('<')) return Error("no root element");
    if (!Element(0)) return false;
    SkipSpaces();
    if (pos_ != doc_.size()) return Error("something after the root element");
    return true;
  }

  // Records the first fault only.
  bool Error(const std::string& why, size_t at) {
    // An empty error text means that no fault is recorded yet, so every reason given has to be
    // non-empty.
    if (result_.error.empty()) result_.error = why, result_.offset = at;
    return false;
  }
  bool Error(const std::string& why) { return Error(why, pos_); }

  bool Peek(char c) const { return pos_ < doc_.size() && doc_[pos_] == c; }
  // Moves only on a full match and records no fault, so callers can try one literal after another.
  bool Take(const char* literal) {
    const std::string text(literal);
    if (doc_.compare(pos_, text.size(), text) != 0) return false;
    pos_ += text.size();
    return true;
  }
  bool SkipSpaces() {
    const size_t start = pos_;
    while (pos_ < doc_.size() && IsSpace(doc_[pos_])) ++pos_;
    return pos_ > start;
  }
  bool Name(std::string& name) {
    const size_t start = pos_;
    if (pos_ >= doc_.size() || !IsNameStart(doc_[pos_])) return Error("a name expected");
    while (pos_ < doc_.size() && IsNameChar(doc_[pos_])) ++pos_;
    name = doc_.substr(start, pos_ - start);
    return true;
  }

  // '<?xml' version, then optionally encoding and standalone, '?>'.
  bool Declaration() {
    pos_ = 5;
    std::string name, value;
    std::set<std::string> seen;
    // `next` is the first pseudo-attribute still allowed, and the search only moves forward. After
    // version and standalone it is 3, so a late encoding, or a repeat, is misplaced.
    const char* const order[] = {"version", "encoding", "standalone"};
    size_t next = 0;
    while (SkipSpaces() && !Peek('?')) {
      if (!Attribute(name, value)) return false;
      while (next < 3 && name != order[next]) ++next;
      if (next == 3) return Error("unknown or misplaced pseudo-attribute " + name);
      ++next;
      seen.insert(name);
      if (name == "version" && (value.compare(0, 2, "1.") != 0 || value.size() < 3))
        return Error("version is not 1.x");
      if (name == "encoding" && !IsEncodingName(value))
        return Error("bad encoding name");
      if (name == "standalone" && value != "yes" && value != "no")
        return Error("standalone is not yes or no");
    }
    // The search above can step over version, as when standalone comes first, so its presence
    // needs a check of its own.
    if (!seen.count("version")) return Error("declaration without version");
    if (!Take("?>")) return Error("declaration not closed");
    return true;
  }

  // Name S? '=' S? quoted value; the value with its references replaced.
  bool Attribute(std::string& name, std::string& value) {
    if (!Name(name)) return false;
    SkipSpaces();
    if (!Take("=")) return Error("'=' expected");
    SkipSpaces();
    if (!Peek('"') && !Peek('\'')) return Error("quoted value expected");
    // The opening quote is kept because the other kind may stand inside the value.
    const char quote = doc_[pos_++];
    value.clear();
    while (pos_ < doc_.size() && doc_[pos_] != quote) {
      if (doc_[pos_] == '<') return Error("'<' in an attribute value");
      if (doc_[pos_] == '&') {
        if (!Reference(value)) return false;
      } else {
        value += doc_[pos_++];
      }
    }
    if (!Peek(quote)) return Error("attribute value not closed");
    ++pos_;
    return true;
  }

  // '&' name ';' for the five predefined entities, '&#' digits ';' or
  // '&#x' hex digits ';' for an allowed character.
  bool Reference(std::string& out) {
    // The position moves past the ';' before the body is judged, so `start` lets later faults
    // point at the '&'.
    const size_t start = pos_++;
    const size_t end = doc_.find(';', pos_);
    if (end == std::string::npos) return Error("reference without ';'");
    const std::string body = doc_.substr(pos_, end - pos_);
    pos_ = end + 1;
    static const char* const kEntities[][2] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"apos", "'"}, {"quot", "\""}};
    for (const auto& entity : kEntities) {
      if (body == entity[0]) {
        // The replacement is not scanned again: "&amp;lt;" yields the text "&lt;", not "<".
        out += entity[1];
        return true;
      }
    }
    if (body.size() < 2 || body[0] != '#') return Error("undeclared entity", start);
    const bool hex = body[1] == 'x';
    const std::string digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return Error("bad character reference", start);
    uint32_t c = 0;
    for (char d : digits) {
      int v = (d >= '0' && d <= '9') ? d - '0'
              : hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f' ? (d | 0x20) - 'a' + 10
                                                               : -1;
      if (v < 0) return Error("bad character reference", start);
      c = c * (hex ? 16 : 10) + static_cast<uint32_t>(v);
      // Tested after each digit, so c is at most 0x10FFFF before the next multiplication and 32
      // bits cannot overflow, however many digits follow. For "&#x41;" c goes 4, then 4 * 16 + 1 =
      // 65, "A".
      if (c > 0x10FFFF) return Error("reference past the last character", start);
    }
    if (!IsXmlChar(c)) return Error("reference to a character XML does not allow", start);
    AppendUtf8(out, c);
    return true;
  }

  // One element from its '<' to the end of its end tag.
  bool Element(int depth) {
    ++pos_;
    std::string name;
    if (!Name(name)) return false;
    const size_t index = result_.elements.size();
    // Added before attributes and content are read, which puts parents ahead of their children in
    // the list.
    result_.elements.push_back({name, depth, std::string()});
    std::set<std::string> attributes;
    for (;;) {
      // White space is optional before the end of the tag but required before each attribute, so
      // a="1"b="2" is refused.
      const bool spaced = SkipSpaces();
      if (Take("/>")) return true;
      if (Take(">")) break;
      std::string attribute, value;
      if (!spaced) return Error("space or end of tag expected");
      if (!Attribute(attribute, value)) return false;
      if (!attributes.insert(attribute).second) return Error("attribute given twice");
    }
    if (!Content(index, depth)) return false;
    std::string closing;
    // Content has already consumed the "</", so the name must follow at once.
    if (!Name(closing)) return false;
    if (closing != name) return Error("end tag " + closing + " does not match " + name);
    SkipSpaces();
    if (!Take(">")) return Error("end tag not closed");
    return true;
  }

  // Character data and child elements up to and including "</". The
  // element's text is reached through its index: a child's push_back may
  // move the list.
  bool Content(size_t index, int depth) {
    while (pos_ < doc_.size()) {
      const char c = doc_[pos_];
      if (c == '<') {
        // The only successful way out; running off the end of the document is a fault.
        if (Take("</")) return true;
        if (pos_ + 1 < doc_.size() && (doc_[pos_ + 1] == '!' || doc_[pos_ + 1] == '?'))
          return Error("comments, CDATA and processing instructions are not supported");
        if (!Element(depth + 1)) return false;
      } else if (c == '&') {
        if (!Reference(result_.elements[index].text)) return false;
      } else if (doc_.compare(pos_, 3, "]]>") == 0) {
        return Error("']]>' in character data");
      } else if (c == '\r') {
        // CR LF and a lone CR both become one LF. A CR written as "&#13;" goes through Reference
        // instead and stays a CR.
        result_.elements[index].text += '\n';
        ++pos_;
        if (Peek('\n')) ++pos_;
      } else {
        result_.elements[index].text += c;
        ++pos_;
      }
    }
    return Error("element not closed");
  }

  const std::string& doc_;
  // The next unread byte. It never passes the document's size, which the compare in Take relies
  // on, as it throws beyond that.
  size_t pos_ = 0;
  Result result_;
};

}  // namespace

Result Check(const std::string& document) { return Checker(document).Run(); }

}  // namespace xmlcheck
