// A small checker of XML 1.0 well-formedness, enough for the request
// bodies that the module builds: an optional XML declaration, one root
// element, start, end and empty-element tags with attributes, character
// data with entity and character references, strict UTF-8 and the
// characters that XML allows. Comments, processing instructions, CDATA
// sections and document types are not needed there and are reported as
// not well-formed. Namespace prefixes are not looked at.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

namespace xmlcheck {

// One element in document order: its name, its depth (the root has 0) and
// its own character data as a parser hands it on: references replaced,
// line ends (CR LF, lone CR) read as LF.
struct Element {
  std::string name;
  int depth = 0;
  std::string text;
};

struct Result {
  bool wellFormed = false;
  std::string error;   // why not, when not
  size_t offset = 0;   // byte at which the checker stopped
  std::vector<Element> elements;
};

Result Check(const std::string& document);

}  // namespace xmlcheck
