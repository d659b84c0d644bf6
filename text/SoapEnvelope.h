// The SOAP 1.2 request envelope of the card service.
#pragma once

#include <initializer_list>

#include "text/Text.h"

// The UTF-8 request body of one operation: the operation element in the
// given namespace holding one child element per argument, built from a
// fixed template. Argument values are XML-escaped ("&", "<", ">").
// `argumentValues` must be as long as `argumentNames`.
Text BuildSoapRequest(const Text& operationName, const Text& namespaceName,
                      std::initializer_list<Text> argumentNames,
                      std::initializer_list<Text> argumentValues);
