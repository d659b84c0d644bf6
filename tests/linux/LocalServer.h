// A small server of a test's own on 127.0.0.5, for faults and roles that
// the simulator does not play (a proxy, an endless body). Each connection
// is served on a thread of its own by the handler.
#pragma once

#include <stdint.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace local {

constexpr char Address[] = "127.0.0.5";

class Server {
 public:
  Server(uint16_t port, std::function<void(int socket)> handler);
  ~Server();
  bool Listening() const { return listener_ >= 0; }

 private:
  void Accept();

  int listener_ = -1;
  std::function<void(int)> handler_;
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<int> sockets_;
};

// Reads up to the end of the request's head and the body that its
// Content-Length announces; returns it all.
std::string ReadRequest(int socket);
// Writes all of `data`; false when the peer went away.
bool SendAll(int socket, const std::string& data);

}  // namespace local
