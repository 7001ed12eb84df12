/*
 * Answers HTTP requests on a loopback socket from one background thread. The constructor binds,
 * listens and starts the thread; run() accepts connections one after another, and serve() reads a
 * request, passes it to the handler and writes the reply. The handler therefore runs on the
 * server's thread, not on the test's. Polls and sleeps are kept to 20 ms or less, so that the flag
 * set by the destructor is soon noticed and the join does not take long.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace testsupport {

namespace {

// Returns a bound socket that the caller must close, and throws if it cannot make one; after a
// failed bind the descriptor is closed first.
int bindLoopback(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, and getsockname below reads back which one it was.
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

void sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // has hung up into an error return; otherwise SIGPIPE could end the whole test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

std::string lower(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

LocalHttpServer::LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
    // Binding and listening come before the thread starts, so the port is known and clients can
    // connect as soon as the constructor returns.
    listener_ = bindLoopback(&port_);
    ::listen(listener_, 16);
    thread_ = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The order matters: the thread uses the listener until it has been joined, so the socket is
    // closed last.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

void LocalHttpServer::run() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
        pollfd watch{listener_, POLLIN, 0};
        // A timeout and an error are treated alike: go round and look at the stop flag again.
        if (::poll(&watch, 1, 20) <= 0) {
            continue;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            serve(connection);
            ::close(connection);
        }
    }
}

void LocalHttpServer::serve(int connection) {
    std::string received;
    std::size_t headerEnd = std::string::npos;
    Request request;
    std::size_t contentLength = 0;
    bool continued = false;
    char buffer[4096];
    for (;;) {
        if (headerEnd == std::string::npos) {
            // Searches all bytes received so far, since the blank line may be split between two
            // reads. Once it is found the head is parsed a single time.
            headerEnd = received.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                const std::string head = received.substr(0, headerEnd);
                std::size_t lineEnd = head.find("\r\n");
                const std::string first = head.substr(0, lineEnd);
                request.method = first.substr(0, first.find(' '));
                const std::size_t pathStart = first.find(' ') + 1;
                // For "GET /hello HTTP/1.1" the path starts at 4 and the next space is at 10, so
                // six characters are taken: "/hello".
                request.path = first.substr(pathStart, first.find(' ', pathStart) - pathStart);
                while (lineEnd != std::string::npos) {
                    // On the last header there is no further line end. The length then wraps to a
                    // huge number, substr takes the rest of the head, and the loop stops.
                    const std::size_t next = head.find("\r\n", lineEnd + 2);
                    const std::string line = head.substr(lineEnd + 2, next - lineEnd - 2);
                    const std::size_t colon = line.find(':');
                    if (colon != std::string::npos) {
                        std::string value = line.substr(colon + 1);
                        // For a value of nothing but spaces the search gives npos and the erase
                        // empties it.
                        value.erase(0, value.find_first_not_of(' '));
                        // A repeated header replaces the earlier value.
                        request.headers[lower(line.substr(0, colon))] = value;
                    }
                    lineEnd = next;
                }
                if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
                    contentLength = std::stoul(it->second);
                }
            }
        }
        if (headerEnd != std::string::npos) {
            // The 4 is the length of the blank-line marker. With the head ending at 100 and a body
            // of 8 bytes, the request is complete at 112 bytes. Without a Content-Length the body
            // counts as empty.
            if (received.size() - headerEnd - 4 >= contentLength) {
                break;
            }
            auto expect = request.headers.find("expect");
            // A client that sends "Expect" may hold its body back until it is told to go on. The
            // interim reply is sent once, however many reads the body takes.
            if (!continued && expect != request.headers.end()) {
                sendAll(connection, "HTTP/1.1 100 Continue\r\n\r\n");
                continued = true;
            }
        }
        pollfd watch{connection, POLLIN, 0};
        if (stopping_ || ::poll(&watch, 1, 20) < 0) {
            return;
        }
        // Nothing to read yet: go round, which also checks the stop flag.
        if ((watch.revents & POLLIN) == 0) {
            continue;
        }
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        // The client closed or the read failed before the request was complete, so it is neither
        // answered nor counted.
        if (n <= 0) {
            return;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    request.body = received.substr(headerEnd + 4, contentLength);

    const Reply reply = handler_(request);
    // Counted before the stall and before the reply, so a test can tell that a request has arrived
    // even when no answer follows.
    ++served_;
    if (reply.stall) {
        while (!stopping_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return;
    }
    std::string answer =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) {
        answer += name + ": " + value + "\r\n";
    }
    // The length comes from the body itself, so a handler does not supply it. run() closes the
    // connection after one reply, which the next header announces.
    answer += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    answer += reply.body;
    sendAll(connection, answer);
}

}  // namespace testsupport
