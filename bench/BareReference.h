// The web form's exchange made straight on the build's own HTTP client,
// without the module: the same host, path, request flags, headers and body
// as a module check, so that its throughput is the platform's own ceiling.
// Windows (bench/windows/BareWinInet.cpp): WinINet, kinds "wininet-web" and
// "wininet-web-nocookies" (INTERNET_FLAG_NO_COOKIES added). Linux
// (bench/linux/BareCurl.cpp): libcurl, kind "curl-web", one easy handle and
// so one new connection per POST, as the module's session per check. Both
// take the body from bench/BareReference.cpp.
#pragma once

#include <string>

namespace bench {

// One POST for web account i; true when the reply is 200 with a body.
using BareCheck = bool (*)(long i);

// The POST of a bare kind of this build, or null when it has no such kind.
BareCheck BareCheckOf(const std::string& kind);

// Loads the simulator's password digests; false when it cannot.
bool PrepareBareWebForm();

// The body of the POST for web account i, as the module sends it, with the
// digest that PrepareBareWebForm loaded; false when it has none for it.
bool BareWebFormBody(long i, std::string* body);

}  // namespace bench
