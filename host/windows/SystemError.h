// The system's text for a Windows last-error code.
#pragma once

#include <string>

namespace host {

// As UTF-8 on one line, followed by the code: "... (error 126)".
std::string SystemErrorText(unsigned long code);

}  // namespace host
