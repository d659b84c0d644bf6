// The tests' own small server.
#include "tests/linux/LocalServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace local {

Server::Server(uint16_t port, std::function<void(int)> handler) : handler_(std::move(handler)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, Address, &address.sin_addr);
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0) {
    close(listener_);
    listener_ = -1;
    return;
  }
  acceptor_ = std::thread(&Server::Accept, this);
}

Server::~Server() {
  if (listener_ >= 0) {
    shutdown(listener_, SHUT_RDWR);  // wakes the acceptor
    acceptor_.join();
    close(listener_);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int s : sockets_) shutdown(s, SHUT_RDWR);
  }
  for (std::thread& worker : workers_) worker.join();
  for (int s : sockets_) close(s);
}

void Server::Accept() {
  for (;;) {
    const int s = accept(listener_, nullptr, nullptr);
    if (s < 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    sockets_.push_back(s);
    workers_.emplace_back(handler_, s);
  }
}

std::string ReadRequest(int socket) {
  std::string data;
  char buffer[4096];
  size_t head = std::string::npos;
  while ((head = data.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t count = recv(socket, buffer, sizeof buffer, 0);
    if (count <= 0) return data;
    data.append(buffer, static_cast<size_t>(count));
  }
  size_t length = 0;
  for (size_t at = 0; (at = data.find("\r\n", at)) < head; at += 2)
    if (strncasecmp(data.c_str() + at + 2, "Content-Length:", 15) == 0)
      length = strtoul(data.c_str() + at + 17, nullptr, 10);
  while (data.size() < head + 4 + length) {
    const ssize_t count = recv(socket, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    data.append(buffer, static_cast<size_t>(count));
  }
  return data;
}

bool SendAll(int socket, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t count = send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return false;
    sent += static_cast<size_t>(count);
  }
  return true;
}

}  // namespace local
