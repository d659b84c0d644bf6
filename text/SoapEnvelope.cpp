// The SOAP 1.2 request envelope of the card service, built from a fixed
// template by marker replacement and sent as UTF-8.
#include "text/SoapEnvelope.h"

#include <stdlib.h>

#include "platform/platform.h"
#include "text/StringHelpers.h"
#include "text/XmlText.h"

namespace {

// Eight lines, CR LF after the first seven; the body ends with the last ">".
const char kEnvelopeTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<soap12:Envelope"
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">\r\n"
    "  <soap12:Body>\r\n"
    "    <%func% xmlns=\"%xmlns%\">\r\n"
    "      %args%\r\n"
    "    </%func%>\r\n"
    "  </soap12:Body>\r\n"
    "</soap12:Envelope>";

const char kArgumentLineTemplate[] = "      <%arg%>%key%</%arg%>";

// One argument element per name, each on its own line; trimmed, so that the
// first takes the indentation of the template line and no line end follows
// the last.
Text BuildArgumentLines(std::initializer_list<Text> names,
                        std::initializer_list<Text> values) {
  Text lines;
  const Text* value = values.begin();
  for (const Text& name : names) {
    Text line = ReplaceAll(kArgumentLineTemplate, "%arg%", name);
    line = ReplaceAll(line, "%key%", value != values.end() ? EscapeXmlText(*value) : Text());
    if (value != values.end()) ++value;
    lines.Append(line);
    lines.Append("\r\n");
  }
  return TrimText(lines);
}

// The ANSI text as UTF-8, through UTF-16; empty, and marked failed, when
// memory runs out.
Text AnsiToUtf8(const Text& ansi) {
  Text utf8;
  if (ansi.Failed()) utf8.MarkFailed();
  if (ansi.IsEmpty() || ansi.Length() > 0x7FFFFFFFu) return utf8;
  const int ansiLength = static_cast<int>(ansi.Length());
  int wideLength = platform::MultiByteToWideChar(platform::CP_ACP, 0, ansi.CStr(),
                                                 ansiLength, nullptr, 0);
  if (wideLength <= 0) return utf8;
  char16_t* wide = static_cast<char16_t*>(malloc(sizeof(char16_t) * wideLength));
  if (!wide) {
    utf8.MarkFailed();
    return utf8;
  }

  wideLength = platform::MultiByteToWideChar(platform::CP_ACP, 0, ansi.CStr(),
                                             ansiLength, wide, wideLength);
  Text converted = TextFromWide(platform::CP_UTF8, wide, wideLength);
  free(wide);
  if (utf8.Failed()) converted.MarkFailed();
  return converted;
}

}  // namespace

Text BuildSoapRequest(const Text& operationName, const Text& namespaceName,
                      std::initializer_list<Text> argumentNames,
                      std::initializer_list<Text> argumentValues) {
  Text envelope = ReplaceAll(kEnvelopeTemplate, "%func%", operationName);
  envelope = ReplaceAll(envelope, "%xmlns%", namespaceName);
  envelope = ReplaceAll(envelope, "%args%",
                        BuildArgumentLines(argumentNames, argumentValues));
  return AnsiToUtf8(envelope);
}
