// Element text of XML: escaping the values the module sends, and decoding
// the values it reads from the card service, which is a real XML peer.
#pragma once

#include "text/Text.h"

// "&", "<" and ">" written as "&amp;", "&lt;" and "&gt;", and a carriage
// return as "&#13;", which XML would otherwise read as a line feed.
Text EscapeXmlText(const Text& value);

// The five predefined entities ("&amp;", "&lt;", "&gt;", "&quot;",
// "&apos;") and character references ("&#1071;", "&#x42F;") replaced by
// the characters they stand for; those of character references in the
// ANSI code page, where a character that the code page lacks becomes the
// platform's best-fit or default character. An "&" that starts neither
// stays as it is, and so does a reference to a character that XML cannot
// hold (0, a surrogate, beyond U+10FFFF).
Text DecodeXmlText(const Text& text);
