#pragma once

#include <jansson.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// A pomelo client on one TCP connection, with a network thread of its own (a libuv loop):
// handshake and its acknowledgement, heartbeats and the heartbeat time-out, requests with their
// ids and deadlines, notifies, server pushes and kicks, JSON bodies (Jansson), routes
// compressed through the server's route dictionary when it sends one.
//
// Only the network thread touches the socket: a send from any other thread is queued and the
// loop woken to write it. Every deadline is kept on the steady clock by the loop, whatever any
// other thread does. Every callback runs on the network thread. JSON values handed to a
// callback are borrowed for the duration of the call.
namespace pomelo {

class Client {
  public:
    using Deadline = std::chrono::steady_clock::time_point;
    static constexpr Deadline kNoDeadline = Deadline::max();
    static constexpr int kTimedOut = -2;

    // true once the handshake has been acknowledged; false when the connection or the
    // handshake failed (lastError() says why) or the deadline passed first.
    using ConnectCallback = std::function<void(bool connected)>;
    // status 0 with the body, -1 (no body) when the connection ended first, kTimedOut when the
    // deadline passed first (a later answer is dropped).
    using ResponseCallback = std::function<void(int status, json_t* body)>;
    // status 0 once the notify has been written, -1 when it could not be.
    using NotifyCallback = std::function<void(int status)>;
    // Events: "disconnect" (the server closed, the stream broke or spoke nonsense), "timeout"
    // (nothing from the server for twice the heartbeat interval; the connection is closed),
    // "kick" (body: the server's reason, null when it is no JSON; the connection is closed and
    // a "disconnect" follows at once), and every server push under its route.
    using EventHandler = std::function<void(const std::string& event, json_t* body)>;

    Client();
    // Stops the client; joins its thread unless called on it.
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Set before connect.
    void setEventHandler(EventHandler handler);

    // Starts connecting to a dotted IPv4 address; false (and no callback) when the address is
    // not one, or connect was already called. The handshake must be done by the deadline.
    bool connect(const std::string& ipv4, int port, ConnectCallback callback,
                 Deadline deadline = kNoDeadline);

    // Queue a request or a notify; false when the client is not connected or the route is too
    // long. `body` is borrowed (null sends {}).
    bool request(const std::string& route, json_t* body, ResponseCallback callback,
                 Deadline deadline = kNoDeadline);
    bool notify(const std::string& route, json_t* body, NotifyCallback callback);

    bool isConnected() const;
    // Why the last connection attempt failed or ended (empty when none did).
    std::string lastError() const;

    // Closes the connection without any event; pending requests get -1. Any thread.
    void stop();

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace pomelo
