// Finding the operation's response element and the envelope's end after it,
// by plain text search, as the reply's values are read.
#include "billing/SoapAnswer.h"

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '-' || c == '.';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the tag whose local name stands at `name` opens: at the '<' right
// before it, or before its prefix and ':'; npos when it opens no tag.
// `endTag` asks for "</" instead of "<".
size_t TagOpening(const Text& reply, size_t name, bool endTag) {
  size_t start = name;
  if (start > 0 && reply[start - 1] == ':') {
    --start;
    while (start > 0 && IsNameChar(reply[start - 1])) --start;
  }
  if (endTag)
    return start >= 2 && reply[start - 1] == '/' && reply[start - 2] == '<' ? start - 2
                                                                           : Text::npos;
  return start >= 1 && reply[start - 1] == '<' ? start - 1 : Text::npos;
}

// The first tag at or after `from` named `local` (any prefix), a start tag
// or an end tag; gives the position just past its '>', or npos. For a
// start tag, `selfClosing` tells whether it ends in "/>".
size_t FindTag(const Text& reply, const Text& local, bool endTag, size_t from, bool& selfClosing) {
  for (size_t at = reply.Find(local, from); at != Text::npos; at = reply.Find(local, at + 1)) {
    size_t after = at + local.Length();
    if (after >= reply.Length() || TagOpening(reply, at, endTag) == Text::npos) continue;
    const char next = reply[after];
    if (next != '>' && next != '/' && !IsSpace(next)) continue;
    const size_t close = reply.Find(">", 1, after);
    if (close == Text::npos) return Text::npos;
    if (endTag) {
      bool blank = true;
      for (size_t i = after; i < close; ++i) blank = blank && IsSpace(reply[i]);
      if (!blank) continue;
    }
    selfClosing = !endTag && close > after && reply[close - 1] == '/';
    return close + 1;
  }
  return Text::npos;
}

}  // namespace

bool IsWholeSoapAnswer(const Text& reply, const char* operation) {
  Text response(operation);
  response.Append("Response");
  if (response.Failed()) return false;
  bool selfClosing = false, unused = false;
  size_t end = FindTag(reply, response, false, 0, selfClosing);
  if (end == Text::npos) return false;
  if (!selfClosing) end = FindTag(reply, response, true, end, unused);
  return end != Text::npos && FindTag(reply, "Envelope", true, end, unused) != Text::npos;
}
