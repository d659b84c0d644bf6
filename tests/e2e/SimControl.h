// The transport of the simulator's control API: one plain HTTP request to
// 127.0.0.1:8099, with WinINet (windows/SimControl.cpp) or libcurl
// (linux/SimControl.cpp). Simulator.h reads the answers as JSON.
#pragma once

#include <string>

namespace sim {

constexpr char kControlHost[] = "127.0.0.1";
constexpr int kControlPort = 8099;

// Sends `verb` ("GET" or "POST") of a control path such as "/stats?log=0"
// and gives the answer's body; false when the simulator could not be
// reached or did not answer with status 200.
bool Call(const char* verb, const std::string& path, std::string* body);

}  // namespace sim
