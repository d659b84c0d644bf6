// Fuzz target: the request envelope of each card-service operation with
// argument values taken from the input, checked as a server's XML parser
// would read it: well-formed XML 1.0, the envelope, body, operation and
// argument elements in order, each argument's text the value in UTF-8
// (line ends read as LF, as XML parsers do), and no zero byte that would
// cut the Content-Length short.
//
// Input layout: from the end, the operation (its number modulo 5); from
// the front, one random-length string per argument value.
#include <fuzzer/FuzzedDataProvider.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/XmlCheck.h"
#include "module/FixedAddresses.h"
#include "platform/fake/FakeText.h"
#include "text/SoapEnvelope.h"

namespace {

struct Operation {
  const char* name;
  const char* space;
  std::vector<const char*> arguments;
};

// The five operations of the card-service dialogue with their argument
// names.
const Operation kOperations[] = {
    {"GetRealmIdByCard", billing::CardServiceNamespace, {"CardName"}},
    {"LoginByRealmID2", billing::CardServiceNamespace, {"realmID", "login", "password", "userIP"}},
    {"GetCardInfo", billing::CardServiceNamespace, {"sessionID", "userIP"}},
    {"GetPhoneActiveServices", billing::PhoneServicesNamespace,
     {"sessionID", "userIP", "startLevel"}},
    {"Logoff", billing::CardServiceNamespace, {"sessionID", "userIP"}},
};

// A value as a host or a reply hands it over: a zero-terminated text,
// without the control characters below 32 other than tab, CR and LF. XML
// 1.0 cannot carry those at all, not even as character references, so no
// envelope can hold such a value: the server refuses it and the query
// fails cleanly, which the query targets cover.
std::string HostText(const std::string& bytes) {
  std::string text;
  for (char c : bytes.substr(0, bytes.find('\0')))
    if (static_cast<unsigned char>(c) >= 32 || c == '\t' || c == '\r' || c == '\n') text += c;
  return text;
}

Text Build(const Operation& op, const std::vector<std::string>& values) {
  const auto name = [&](size_t i) { return Text(op.arguments[i]); };
  const auto value = [&](size_t i) { return Text(values[i].c_str()); };
  switch (op.arguments.size()) {
    case 1:
      return BuildSoapRequest(op.name, op.space, {name(0)}, {value(0)});
    case 2:
      return BuildSoapRequest(op.name, op.space, {name(0), name(1)}, {value(0), value(1)});
    case 3:
      return BuildSoapRequest(op.name, op.space, {name(0), name(1), name(2)},
                              {value(0), value(1), value(2)});
    default:
      return BuildSoapRequest(op.name, op.space, {name(0), name(1), name(2), name(3)},
                              {value(0), value(1), value(2), value(3)});
  }
}

// The value's text as an XML parser reports it: UTF-8, line ends as LF.
std::string ParsedText(const std::string& cp1251) {
  const std::string utf8 = fake::Utf8FromCp1251(cp1251);
  std::string text;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] != '\r') {
      text += utf8[i];
    } else {
      text += '\n';
      if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const Operation& op = kOperations[input.ConsumeIntegral<uint8_t>() % 5];
  std::vector<std::string> values;
  for (size_t i = 0; i < op.arguments.size(); ++i)
    values.push_back(HostText(input.ConsumeRandomLengthString()));

  const Text body = Build(op, values);
  const std::string bytes(body.CStr(), body.Length());
  FUZZ_CHECK(strlen(body.CStr()) == body.Length(), "a zero byte in the body");

  const xmlcheck::Result xml = xmlcheck::Check(bytes);
  if (!xml.wellFormed)
    fprintf(stderr, "%s at byte %zu of:\n%s\n", xml.error.c_str(), xml.offset, bytes.c_str());
  FUZZ_CHECK(xml.wellFormed, "the envelope is not well-formed XML");

  const auto& elements = xml.elements;
  FUZZ_CHECK(elements.size() == 3 + values.size(), "not one element per argument");
  FUZZ_CHECK(elements[0].name == "soap12:Envelope" && elements[0].depth == 0, "no envelope");
  FUZZ_CHECK(elements[1].name == "soap12:Body" && elements[1].depth == 1, "no body");
  FUZZ_CHECK(elements[2].name == op.name && elements[2].depth == 2, "no operation element");
  for (size_t i = 0; i < values.size(); ++i) {
    const xmlcheck::Element& argument = elements[3 + i];
    FUZZ_CHECK(argument.name == op.arguments[i] && argument.depth == 3,
               "argument elements out of place or order");
    FUZZ_CHECK(argument.text == ParsedText(values[i]), "an argument value changed");
  }
  return 0;
}
