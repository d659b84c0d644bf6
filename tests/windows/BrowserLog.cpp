/*
 * Reads the log file named by VORN_BROWSER_LOG, one entry per line, for tests running under Wine.
 * A test asks whether the log is available, clears it, acts, and then waits for the lines.
 */
#include "BrowserLog.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>

namespace {

// The log's Unix path as a Windows path: Wine's drive Z: is the Unix root.
std::string LogPath() {
  const char* unixPath = std::getenv("VORN_BROWSER_LOG");
  std::string path = std::string("Z:") + (unixPath ? unixPath : "");
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  std::ifstream file(LogPath());
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

}  // namespace

bool BrowserLog::Available() { return std::getenv("VORN_BROWSER_LOG") != nullptr; }

void BrowserLog::Clear() { DeleteFileA(LogPath().c_str()); }

// Polls every 50 ms. At the timeout it returns what is there, so callers must check the size; it
// may also exceed count.
std::vector<std::string> BrowserLog::WaitFor(size_t count, unsigned timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  std::vector<std::string> lines = Lines();
  while (lines.size() < count && GetTickCount64() < deadline) {
    Sleep(50);
    lines = Lines();
  }
  return lines;
}
