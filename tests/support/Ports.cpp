/*
 * Finds ports on the loopback address by letting the system choose them, and tests whether one
 * accepts connections. ClosedPort holds its socket bound without listening, while freePorts()
 * releases its sockets before returning.
 */
#include "Ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// A socket bound to an ephemeral port of 127.0.0.1; throws when there is none.
int bindEphemeral(int* port) {
    // Close-on-exec keeps programs started by a test from inheriting the socket and holding the
    // port.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 asks the system for a free one; getsockname() then overwrites the address with the
    // port chosen.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error("no ephemeral port on 127.0.0.1");
    }
    *port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

ClosedPort::ClosedPort() : fd_(bindEphemeral(&port_)) {}

ClosedPort::~ClosedPort() {
    ::close(fd_);
}

std::vector<int> freePorts(int count) {
    // All are held until the last is chosen, so none is handed out twice.
    std::vector<int> ports, sockets;
    for (int i = 0; i < count; ++i) {
        int port = 0;
        sockets.push_back(bindEphemeral(&port));
        ports.push_back(port);
    }
    for (const int fd : sockets) {
        ::close(fd);
    }
    return ports;
}

bool canConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const sockaddr_in address = loopback(port);
    // Success needs only a listening socket, as the system completes the connection before the
    // server calls accept().
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace testsupport
