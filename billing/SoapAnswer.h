// Whether a card-service reply is a whole SOAP answer to its operation.
#pragma once

#include "text/Text.h"

// True when the reply holds the operation's response element ("<" and the
// operation's name with "Response", in any namespace prefix), that
// element's end (its end tag, or a start tag that closes itself), and
// after it the end tag of an Envelope. A SOAP stack always sends its
// envelope whole; a reply cut anywhere before that end tag, a page that
// is not SOAP, or bytes that did not read as text (an empty reply) is not
// an answer.
bool IsWholeSoapAnswer(const Text& reply, const char* operation);
