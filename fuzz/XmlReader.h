// Reading the module's SOAP envelopes with libxml2, as the card service's
// XML parser reads them, for the fuzz targets that check what is sent.
#pragma once

#include <libxml/tree.h>

#include <string>

namespace fuzzhost {

// The document when the bytes are well-formed XML with well-formed
// namespaces; otherwise null, with what the parser says and where in `why`.
xmlDocPtr ParseXml(const std::string& bytes, std::string* why);

// The text of the first element of that local name in document order
// (its text children joined); false when there is none.
bool ElementText(xmlDocPtr document, const char* name, std::string* text);

// Whether an XML 1.0 document can carry the bytes of a code-page-1251
// value as they are: no zero byte (which would also end the body) and no
// control character below 32 but tab, line feed and carriage return.
bool XmlCanCarry(const std::string& value);

}  // namespace fuzzhost
