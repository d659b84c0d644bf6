// Reading envelopes with libxml2 (fuzz/XmlReader.h).
#include "fuzz/XmlReader.h"

#include <libxml/parser.h>

#include "fuzz/FuzzCheck.h"

namespace fuzzhost {
namespace {

// Looks at a node, then its descendants, then its next sibling, which gives document order. A null
// node yields null. libxml2 keeps the prefix apart from the name, so prefixes play no part.
xmlNodePtr FirstElementNamed(xmlNodePtr node, const char* name) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (xmlStrEqual(node->name, BAD_CAST name)) return node;
    if (xmlNodePtr inner = FirstElementNamed(node->children, name)) return inner;
  }
  return nullptr;
}

}  // namespace

// The caller owns the returned document and releases it with xmlFreeDoc.
xmlDocPtr ParseXml(const std::string& bytes, std::string* why) {
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  FUZZ_CHECK(context != nullptr, "no parser");
  xmlDocPtr document =
      xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), "envelope.xml",
                        nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // Namespace faults can leave a document behind, so its presence alone proves nothing. The error
  // belongs to the context and is read before that is freed.
  if (!document || !context->wellFormed || !context->nsWellFormed) {
    const xmlError* error = xmlCtxtGetLastError(context);
    *why = std::string(error && error->message ? error->message : "?\n") + "at line " +
           std::to_string(error ? error->line : 0);
    xmlFreeDoc(document);
    document = nullptr;
  }
  xmlFreeParserCtxt(context);
  return document;
}

bool ElementText(xmlDocPtr document, const char* name, std::string* text) {
  xmlNodePtr element = FirstElementNamed(xmlDocGetRootElement(document), name);
  if (!element) return false;
  // A fresh copy that has to go back through xmlFree once the string holds it.
  xmlChar* content = xmlNodeGetContent(element);
  *text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return true;
}

bool XmlCanCarry(const std::string& value) {
  // Unsigned, because as a negative char a byte from 0x80 up would count as below 32.
  for (unsigned char c : value)
    if (c < 32 && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

}  // namespace fuzzhost
