// Fuzz target: the request envelope of each card-service operation with
// argument values taken from the input, read by libxml2 as a server's XML
// parser reads it: well-formed XML 1.0 with namespaces; one root, the SOAP
// 1.2 envelope, holding the body, holding the operation element in the
// operation's namespace, holding the argument elements in order, with
// nothing but white space between them; each argument's text the value in
// UTF-8; and no zero byte that would cut the Content-Length short.
//
// Input layout: from the end, the operation (its number modulo 5); from
// the front, one random-length string per argument value.
#include <fuzzer/FuzzedDataProvider.h>
#include <libxml/tree.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/XmlReader.h"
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

const char kSoapNamespace[] = "http://www.w3.org/2003/05/soap-envelope";

bool IsBlankText(xmlNodePtr node) {
  return node->type == XML_TEXT_NODE && xmlIsBlankNode(node);
}

// The element children of a node in order; anything else beside them must
// be white space.
std::vector<xmlNodePtr> ElementsIn(xmlNodePtr node) {
  std::vector<xmlNodePtr> elements;
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      elements.push_back(child);
    } else {
      FUZZ_CHECK(IsBlankText(child), "something other than white space between the elements");
    }
  }
  return elements;
}

// The only element child of the node, which must have that name in that
// namespace and no attributes.
xmlNodePtr OnlyElement(xmlNodePtr node, const char* name, const char* space, const char* what) {
  const std::vector<xmlNodePtr> elements = ElementsIn(node);
  FUZZ_CHECK(elements.size() == 1, what);
  xmlNodePtr element = elements[0];
  FUZZ_CHECK(xmlStrEqual(element->name, BAD_CAST name) && element->ns &&
                 xmlStrEqual(element->ns->href, BAD_CAST space) && !element->properties,
             what);
  return element;
}

// An argument element: its name in the operation's namespace, text alone
// inside, that text the value in UTF-8.
void CheckArgument(xmlNodePtr element, const char* name, const char* space,
                   const std::string& value) {
  FUZZ_CHECK(xmlStrEqual(element->name, BAD_CAST name) && element->ns &&
                 xmlStrEqual(element->ns->href, BAD_CAST space) && !element->properties,
             "argument elements out of place or order");
  for (xmlNodePtr child = element->children; child; child = child->next)
    FUZZ_CHECK(child->type == XML_TEXT_NODE, "an argument holds more than text");
  xmlChar* content = xmlNodeGetContent(element);
  const std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  FUZZ_CHECK(text == fake::Utf8FromCp1251(value), "an argument value changed");
}

void CheckTree(xmlDocPtr document, const Operation& op, const std::vector<std::string>& values) {
  xmlNodePtr root = xmlDocGetRootElement(document);
  FUZZ_CHECK(root && document->children == root && !root->next && !root->prev,
             "not one root element alone");
  FUZZ_CHECK(xmlStrEqual(root->name, BAD_CAST "Envelope") && root->ns &&
                 xmlStrEqual(root->ns->href, BAD_CAST kSoapNamespace),
             "no SOAP 1.2 envelope");
  xmlNodePtr body = OnlyElement(root, "Body", kSoapNamespace, "no body alone in the envelope");
  xmlNodePtr operation =
      OnlyElement(body, op.name, op.space, "no operation element alone in the body");
  const std::vector<xmlNodePtr> arguments = ElementsIn(operation);
  FUZZ_CHECK(arguments.size() == values.size(), "not one element per argument");
  for (size_t i = 0; i < values.size(); ++i)
    CheckArgument(arguments[i], op.arguments[i], op.space, values[i]);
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

  std::string why;
  xmlDocPtr document = fuzzhost::ParseXml(bytes, &why);
  if (!document) fprintf(stderr, "%s of:\n%s\n", why.c_str(), bytes.c_str());
  FUZZ_CHECK(document != nullptr, "the envelope is not well-formed XML");
  CheckTree(document, op, values);
  xmlFreeDoc(document);
  return 0;
}
