#pragma once

#include <vector>

namespace testsupport {

// A port on 127.0.0.1 that refuses every connection for as long as the object lives: a socket
// is bound to it and never listens, so no other process can start listening there meanwhile.
class ClosedPort {
  public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// `count` different ports on 127.0.0.1 that were free a moment ago. Another process may take one
// before the caller binds it: a server started on them must be checked and started again on new
// ports when it could not listen.
std::vector<int> freePorts(int count);

// Whether something accepts connections on 127.0.0.1 at `port`.
bool canConnect(int port);

}  // namespace testsupport
