// Marker replacement, trimming and reading elements out of a reply by plain
// text search.
#include "text/StringHelpers.h"

namespace {

char FoldAsciiCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The bytes [begin, end) read as a zero-terminated text: they end at the
// first zero byte.
const char* ZeroTerminatedEnd(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && *p != '\0') ++p;
  return p;
}

// Whether the two byte ranges, each read as a zero-terminated text, are
// equal without regard to case. Every close marker of the module is ASCII,
// where this fold is what the platform's lstrcmpiA does.
bool EqualIgnoringCase(const char* a, const char* aEnd, const char* b,
                       const char* bEnd) {
  aEnd = ZeroTerminatedEnd(a, aEnd);
  bEnd = ZeroTerminatedEnd(b, bEnd);
  if (aEnd - a != bEnd - b) return false;
  for (; a < aEnd; ++a, ++b) {
    if (FoldAsciiCase(*a) != FoldAsciiCase(*b)) return false;
  }
  return true;
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// A result made from texts that lack bytes for want of memory lacks them
// too: it carries their mark.
Text Carrying(Text result, std::initializer_list<const Text*> sources) {
  for (const Text* source : sources)
    if (source->Failed()) result.MarkFailed();
  return result;
}

}  // namespace

Text ReplaceAll(const Text& text, const Text& marker, const Text& replacement) {
  size_t found = text.Find(marker);
  if (found == Text::npos) return Carrying(text, {&marker});

  Text result;
  size_t copied = 0;
  while (found != Text::npos) {
    result.Append(text.CStr() + copied, found - copied);
    result.Append(replacement);
    copied = found + marker.Length();
    found = text.Find(marker, copied);
  }
  result.Append(text.CStr() + copied, text.Length() - copied);
  return Carrying(static_cast<Text&&>(result), {&text, &marker});
}

Text TrimText(const Text& text) {
  size_t begin = 0;
  while (begin < text.Length() && IsBlankOrControl(text[begin])) ++begin;
  if (begin == text.Length()) return Carrying(Text(), {&text});
  size_t end = text.Length();
  while (IsBlankOrControl(text[end - 1])) --end;
  return text.Substring(begin, end - begin);
}

Text ExtractBetween(const Text& text, const Text& open, const Text& close, bool* found) {
  if (found) *found = false;
  const size_t at = text.Find(open);
  if (at == Text::npos) return Carrying(Text(), {&text, &open, &close});
  const size_t valueStart = at + open.Length();

  const char* bytes = text.CStr();
  // At each position the slice as long as the close marker, shorter near
  // the end of the text.
  for (size_t i = valueStart; i < text.Length(); ++i) {
    size_t available = text.Length() - i;
    size_t sliceLength = close.Length() < available ? close.Length() : available;
    if (EqualIgnoringCase(bytes + i, bytes + i + sliceLength, close.CStr(),
                          close.CStr() + close.Length())) {
      if (found) *found = true;
      return Carrying(text.Substring(valueStart, i - valueStart), {&open, &close});
    }
  }
  return Carrying(Text(), {&text, &open, &close});
}

// The start tag is "<%key%>" and the end tag "</%key%>" with the key in
// place of the marker. Each template holds the marker once and nothing is
// replaced inside an inserted key, so the tags are built by joining the
// pieces, which spares the allocations of two replacements per element.
Text GetTagValue(const Text& text, const Text& key, bool* found) {
  Text open("<", 1);
  open.Append(key);
  open.Append('>');
  Text close("</", 2);
  close.Append(key);
  close.Append('>');
  return ExtractBetween(text, open, close, found);
}
