// The web form's exchange made straight on WinINet, without the module:
// the same session, connection, request flags, headers and body as a
// module check, so that its throughput is the platform's own ceiling.
#pragma once

namespace bench {

// Loads the simulator's password digests; false when it cannot.
bool PrepareBareWebForm();

// One POST for web account i, with INTERNET_FLAG_NO_COOKIES added when
// asked; true when the reply is 200 with a body.
bool BareWebFormPost(long i, bool noCookies);

}  // namespace bench
