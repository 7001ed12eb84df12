/*
 * Runs one TCP connection on a libuv loop in its own thread, while other threads may send and
 * stop. connect() prepares the loop and starts the thread; received bytes go through the decoder
 * to onPackage, which completes the handshake, answers pending requests or emits events. Outgoing
 * messages are numbered and encoded in queue(), then written straight to the socket, and what does
 * not fit goes to a backlog that the loop flushes. One mutex guards what the threads share, and
 * close() is the one place that ends a connection. A client connects at most once, because nothing
 * leads from Closed back to Idle.
 */
#include "PomeloClient.h"

#include <uv.h>

#include <sys/socket.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "PomeloProtocol.h"

namespace pomelo {

namespace {

// States only move forward. Handshaking starts when TCP is up, Connected once the acknowledgement
// has been handed to the socket, and close() can jump to Closed from either of them or from
// Connecting.
enum class State { Idle, Connecting, Handshaking, Connected, Closed };

// Jansson refuses a bare string or number at the top level unless JSON_ENCODE_ANY is given. The
// text it returns is malloc'ed, so it is copied and freed here; a failed dump falls back to an
// empty object.
std::string dumpBody(json_t* body) {
    if (body == nullptr) {
        return "{}";
    }
    char* text = json_dumps(body, JSON_COMPACT | JSON_ENCODE_ANY);
    std::string result = text != nullptr ? text : "{}";
    std::free(text);
    return result;
}

// libuv needs both the request and the bytes to stay in place until the write callback runs, so
// they live together on the heap and that callback deletes them.
struct WriteRequest {
    uv_write_t request;
    std::string bytes;
    std::vector<Client::NotifyCallback> written;  // notifies only
};

}  // namespace

// Shared by the Client and the running loop, so it outlives a Client destroyed inside a callback.
// The mutex covers the state, the flags, the socket number, the backlog, the pending requests and
// nextId; the decoder and the heartbeat times are touched on the loop thread alone.
struct Client::Impl : std::enable_shared_from_this<Impl> {
    mutable std::mutex mutex;
    State state = State::Idle;
    bool stopping = false;
    bool silent = false;  // stopped by the owner: no events
    // Bytes written straight from the sending thread; what the socket does not take at once
    // waits here for the loop (in order), with the notifies waiting for it.
    int fd = -1;
    // While this is set, sendBytes must not write directly, or its bytes would land in the middle
    // of the package libuv is still sending.
    bool writing = false;  // a loop write is in flight
    std::string backlog;
    std::vector<NotifyCallback> backlogWritten;
    // Keyed by request id. An entry leaves when its response arrives, when its package cannot be
    // encoded, or when close() takes the whole map.
    std::map<std::uint32_t, ResponseCallback> pending;
    std::uint32_t nextId = 1;

    EventHandler events;
    ConnectCallback connected;
    std::thread thread;
    std::thread::id threadId;

    uv_loop_t loop{};
    uv_tcp_t tcp{};
    uv_connect_t connectRequest{};
    uv_async_t wake{};
    uv_timer_t heartbeat{};
    bool tcpOpen = false;
    PackageDecoder decoder;
    std::uint64_t heartbeatMs = 0;
    std::uint64_t lastHeardMs = 0;
    std::shared_ptr<Impl> keepAlive;  // held by the running loop

    // Caller's thread, before the network thread starts.
    void prepare() {
        // The async handle is initialised here, before connect() leaves Idle, so a stop() that
        // sees a later state can signal it even if the loop is not running yet.
        uv_loop_init(&loop);
        loop.data = this;
        uv_async_init(&loop, &wake,
                      [](uv_async_t* handle) { static_cast<Impl*>(handle->loop->data)->onWake(); });
        uv_timer_init(&loop, &heartbeat);
        uv_tcp_init(&loop, &tcp);
        tcpOpen = true;
        uv_tcp_nodelay(&tcp, 1);
    }

    void run(sockaddr_in address) {
        // Taking the reference out of the member breaks the cycle of Impl owning itself; the local
        // then keeps Impl alive until the loop has been closed.
        const std::shared_ptr<Impl> self = std::move(keepAlive);
        connectRequest.data = this;
        const int started =
            uv_tcp_connect(&connectRequest, &tcp, reinterpret_cast<const sockaddr*>(&address),
                           [](uv_connect_t* request, int status) {
                               static_cast<Impl*>(request->data)->onConnect(status);
                           });
        if (started != 0) {
            // close() only schedules the closing of the handles, so uv_run below is still needed
            // after a failed start to finish it.
            fail(false);
        }
        // Returns once close() has closed the handles; until then the open async handle keeps the
        // loop running even when no traffic flows.
        uv_run(&loop, UV_RUN_DEFAULT);
        uv_loop_close(&loop);
    }

    void onConnect(int status) {
        // Closing the socket during an attempt also ends up here, with a cancelled status; close()
        // then finds the state Closed and does nothing more.
        if (status != 0) {
            fail(false);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (state != State::Connecting) {
                return;
            }
            state = State::Handshaking;
        }
        tcp.data = this;
        uv_os_fd_t socketFd = -1;
        if (uv_fileno(reinterpret_cast<uv_handle_t*>(&tcp), &socketFd) == 0) {
            std::lock_guard<std::mutex> lock(mutex);
            // From here on sendBytes accepts data, so this has to come before the handshake
            // package is written.
            fd = socketFd;
        }
        uv_read_start(
            reinterpret_cast<uv_stream_t*>(&tcp),
            [](uv_handle_t*, size_t suggested, uv_buf_t* buffer) {
                // If the allocation fails the length is 0, which libuv reports to the read
                // callback as an error, and the connection ends there.
                buffer->base = static_cast<char*>(std::malloc(suggested));
                buffer->len = buffer->base != nullptr ? suggested : 0;
            },
            [](uv_stream_t* stream, ssize_t count, const uv_buf_t* buffer) {
                auto* self = static_cast<Impl*>(stream->data);
                if (count > 0) {
                    self->onBytes(buffer->base, static_cast<std::size_t>(count));
                } else if (count < 0) {
                    // End of stream arrives as a negative count too, so an orderly close by the
                    // server and a broken stream take the same path. A count of 0 only means
                    // nothing to read now.
                    self->fail(true);
                }
                std::free(buffer->base);
            });
        writePackage(PackageType::Handshake,
                     R"({"sys":{"type":"bazaarium-c","version":"1.0.0"},"user":{}})", nullptr);
    }

    // One read may hold several packages or just a piece of one, so the decoder is drained until
    // it asks for more. Any bytes, not only heartbeats, count as a sign of life.
    void onBytes(const char* data, std::size_t size) {
        decoder.feed(data, size);
        lastHeardMs = uv_now(&loop);
        Package package;
        for (;;) {
            // Checked before each package because handling the previous one may have closed the
            // connection; what is left in the buffer is then dropped.
            if (closed()) {
                return;
            }
            const auto result = decoder.next(package);
            if (result == PackageDecoder::Result::NeedMore) {
                return;
            }
            if (result == PackageDecoder::Result::Error || !onPackage(package)) {
                std::fprintf(stderr, "pomelo: malformed data from the server, closing\n");
                fail(true);
                return;
            }
        }
    }

    bool closed() {
        std::lock_guard<std::mutex> lock(mutex);
        return state == State::Closed;
    }

    // False when the package makes no sense here.
    bool onPackage(const Package& package) {
        State now;
        {
            std::lock_guard<std::mutex> lock(mutex);
            now = state;
        }
        switch (package.type) {
            case PackageType::Handshake:
                return now == State::Handshaking && onHandshake(package.body);
            case PackageType::Heartbeat:
                return now == State::Connected;
            case PackageType::Data:
                return now == State::Connected && onData(package.body);
            case PackageType::Kick: {
                // A body that is not JSON yields a null reason, and the event is still emitted.
                // The connection stays open here; its end comes from the server closing it or from
                // stop().
                json_t* reason =
                    json_loadb(package.body.data(), package.body.size(), JSON_DECODE_ANY, nullptr);
                emit("kick", reason);
                json_decref(reason);
                return true;
            }
            case PackageType::HandshakeAck:
                // Only the client sends this type, so receiving one counts as malformed data.
                break;
        }
        return false;
    }

    // Jansson's getters accept null and return null, so an unparsable answer or a missing field
    // needs no check of its own: it gives accepted == false or seconds == 0.
    bool onHandshake(const std::string& body) {
        json_t* answer = json_loadb(body.data(), body.size(), 0, nullptr);
        const json_t* code = json_object_get(answer, "code");
        const bool accepted = json_is_integer(code) && json_integer_value(code) == 200;
        const json_t* beat = json_object_get(json_object_get(answer, "sys"), "heartbeat");
        const json_int_t seconds = json_is_integer(beat) ? json_integer_value(beat) : 0;
        // The values found above are borrowed from the answer, so they must be read out before
        // this release.
        json_decref(answer);
        if (!accepted || seconds < 0 || seconds > 3600) {
            fail(false);
            // True although the attempt failed: the package was understood and fail() has already
            // closed, so onBytes must not log malformed data as well.
            return true;
        }
        // Sent while the state is still Handshaking. queue() refuses messages until Connected, so
        // no data package can get ahead of the acknowledgement.
        writePackage(PackageType::HandshakeAck, "", nullptr);
        lastHeardMs = uv_now(&loop);
        heartbeatMs = static_cast<std::uint64_t>(seconds) * 1000;
        // A missing or zero interval turns heartbeats off, and with them the time-out. With 3
        // seconds, a heartbeat goes out now and every 3000 ms, and silence of more than 6000 ms
        // ends the connection.
        if (heartbeatMs > 0) {
            writePackage(PackageType::Heartbeat, "", nullptr);
            heartbeat.data = this;
            uv_timer_start(
                &heartbeat,
                [](uv_timer_t* timer) { static_cast<Impl*>(timer->data)->onHeartbeatTimer(); },
                heartbeatMs, heartbeatMs);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            state = State::Connected;
        }
        if (connected) {
            // Moved out and cleared first, so that a later close() does not report the same
            // attempt again with false. The state is already Connected, so the callback may send
            // requests.
            auto callback = std::move(connected);
            connected = nullptr;
            callback(true);
        }
        return true;
    }

    void onHeartbeatTimer() {
        // The server answers every heartbeat at once; silence for twice the interval means the
        // connection is gone.
        if (uv_now(&loop) - lastHeardMs > 2 * heartbeatMs) {
            std::fprintf(stderr, "pomelo: heartbeat time-out\n");
            close("timeout");
            return;
        }
        writePackage(PackageType::Heartbeat, "", nullptr);
    }

    bool onData(const std::string& data) {
        Message message;
        if (!decodeMessage(data, message)) {
            return false;
        }
        // An empty body is valid and reaches the callback or event as null; a body that is present
        // but is not JSON makes the whole package malformed.
        json_t* body = nullptr;
        if (!message.body.empty()) {
            json_error_t error;
            body = json_loadb(message.body.data(), message.body.size(), JSON_DECODE_ANY, &error);
            if (body == nullptr) {
                return false;
            }
        }
        bool ok = true;
        if (message.type == MessageType::Response) {
            ResponseCallback callback;
            {
                // The callback is taken out under the lock but called after it is released, since
                // it may itself send a request and lock the mutex again. A response with an
                // unknown id is ignored, not treated as an error.
                std::lock_guard<std::mutex> lock(mutex);
                auto it = pending.find(message.id);
                if (it != pending.end()) {
                    callback = std::move(it->second);
                    pending.erase(it);
                }
            }
            if (callback) {
                callback(0, body);
            }
        } else if (message.type == MessageType::Push) {
            emit(message.route, body);
        } else {
            ok = false;  // a server sends no requests or notifies
        }
        json_decref(body);
        return ok;
    }

    void emit(const std::string& event, json_t* body) {
        bool quiet;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Only events are silenced by stop(); the connect, response and notify callbacks still
            // get their result.
            quiet = silent;
        }
        if (!quiet && events) {
            events(event, body);
        }
    }

    void writePackage(PackageType type, const std::string& body, NotifyCallback written) {
        std::string bytes;
        if (!encodePackage(type, body, bytes)) {
            if (written) {
                written(-1);
            }
            return;
        }
        sendBytes(std::move(bytes), std::move(written), true);
    }

    // Any thread. Writes at once when nothing waits before these bytes; the rest goes through
    // the loop.
    void sendBytes(std::string bytes, NotifyCallback written, bool onLoop) {
        std::unique_lock<std::mutex> lock(mutex);
        // A message accepted by queue() may find the connection closed by now. A notify is told
        // here; a request has no `written` callback and gets its -1 from close(), which took the
        // pending map.
        if (state == State::Closed || fd < 0) {
            lock.unlock();
            if (written) {
                written(-1);
            }
            return;
        }
        std::size_t sent = 0;
        if (!writing && backlog.empty()) {
            // MSG_DONTWAIT keeps the sending thread from blocking on a full socket buffer, and
            // MSG_NOSIGNAL turns a broken pipe into an error code instead of a SIGPIPE.
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent = static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                // The loop sees the broken stream on its next read.
                lock.unlock();
                if (written) {
                    written(-1);
                }
                return;
            }
            if (sent == bytes.size()) {
                lock.unlock();
                if (written) {
                    written(0);
                }
                return;
            }
        }
        // Keeps only what the socket did not take: if send() accepts 400 of 1000 bytes, the last
        // 600 wait here. On EAGAIN or EINTR sent is still 0 and the whole package waits.
        backlog.append(bytes, sent, std::string::npos);
        backlogWritten.push_back(std::move(written));
        lock.unlock();
        if (onLoop) {
            flushBacklog();
        } else {
            // uv_async_send is the one libuv call allowed from another thread. Several signals may
            // merge into one wake-up, which is enough because flushBacklog takes the whole
            // backlog.
            uv_async_send(&wake);
        }
    }

    // Loop thread: hands the backlog to libuv, one write at a time.
    void flushBacklog() {
        auto* write = new WriteRequest();
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (writing || backlog.empty() || state == State::Closed) {
                delete write;
                return;
            }
            writing = true;
            // Swapping empties the backlog, so bytes sent during this write gather in a fresh one
            // and go out in the next.
            write->bytes.swap(backlog);
            write->written.swap(backlogWritten);
        }
        write->request.data = write;
        uv_buf_t buffer =
            uv_buf_init(write->bytes.data(), static_cast<unsigned>(write->bytes.size()));
        const int started = uv_write(&write->request, reinterpret_cast<uv_stream_t*>(&tcp), &buffer,
                                     1, [](uv_write_t* request, int status) {
                                         auto* done = static_cast<WriteRequest*>(request->data);
                                         auto* self =
                                             static_cast<Impl*>(request->handle->loop->data);
                                         {
                                             std::lock_guard<std::mutex> lock(self->mutex);
                                             self->writing = false;
                                         }
                                         // When close() has closed the socket, libuv cancels the
                                         // write and these notifies get -1; the flushBacklog call
                                         // at the end then stops at the Closed check.
                                         for (auto& callback : done->written) {
                                             if (callback) {
                                                 callback(status == 0 ? 0 : -1);
                                             }
                                         }
                                         delete done;
                                         self->flushBacklog();
                                     });
        if (started != 0) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                writing = false;
            }
            for (auto& callback : write->written) {
                if (callback) {
                    callback(-1);
                }
            }
            delete write;
        }
    }

    // The same signal serves for new backlog and for stopping, so the flag decides. Stopping wins,
    // and bytes still waiting are dropped by close().
    void onWake() {
        bool stop;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = stopping;
        }
        if (stop) {
            close(nullptr);
            return;
        }
        flushBacklog();
    }

    // Ends the connection: a failed attempt, or a broken stream (with "disconnect").
    void fail(bool broken) {
        State before;
        {
            std::lock_guard<std::mutex> lock(mutex);
            before = state;
        }
        // Before Connected the owner learns of the failure through the connect callback, so no
        // "disconnect" is emitted.
        if (before == State::Connected && broken) {
            close("disconnect");
            return;
        }
        close(nullptr);
    }

    // Closes every handle once; pending requests get -1, a running attempt fails, and `event`
    // (when given) is emitted.
    void close(const char* event) {
        std::map<std::uint32_t, ResponseCallback> failed;
        std::vector<NotifyCallback> unsent;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (state == State::Closed) {
                return;
            }
            state = State::Closed;
            failed.swap(pending);
            unsent.swap(backlogWritten);
            backlog.clear();
            fd = -1;
        }
        uv_timer_stop(&heartbeat);
        uv_close(reinterpret_cast<uv_handle_t*>(&heartbeat), nullptr);
        uv_close(reinterpret_cast<uv_handle_t*>(&wake), nullptr);
        if (tcpOpen) {
            tcpOpen = false;
            uv_close(reinterpret_cast<uv_handle_t*>(&tcp), nullptr);
        }
        if (connected) {
            auto callback = std::move(connected);
            connected = nullptr;
            callback(false);
        }
        for (auto& [id, callback] : failed) {
            callback(-1, nullptr);
        }
        for (auto& written : unsent) {
            if (written) {
                written(-1);
            }
        }
        if (event != nullptr) {
            emit(event, nullptr);
        }
    }

    // On false neither callback is kept for later. `id` is written for requests only, so a notify
    // may pass null.
    bool queue(const Message& message, ResponseCallback response, NotifyCallback written,
               std::uint32_t* id) {
        std::string bytes;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (state != State::Connected || stopping) {
                return false;
            }
            Message numbered = message;
            if (message.type == MessageType::Request) {
                // Ids wrap from 4294967295 to 1, skipping 0, which encodeMessage rejects for a
                // request.
                numbered.id = nextId++;
                if (nextId == 0) {
                    nextId = 1;
                }
                *id = numbered.id;
            }
            if (!encodeMessage(numbered, bytes)) {
                return false;
            }
            if (message.type == MessageType::Request) {
                // Registered before the bytes are sent, so even an immediate response finds its
                // callback. Sharing the lock with the state check means that close() either sees
                // this entry or has already made queue() refuse.
                pending[numbered.id] = std::move(response);
            }
        }
        std::string package;
        if (!encodePackage(PackageType::Data, bytes, package)) {
            std::lock_guard<std::mutex> lock(mutex);
            if (message.type == MessageType::Request) {
                pending.erase(*id);
            }
            return false;
        }
        sendBytes(std::move(package), std::move(written), false);
        return true;
    }
};

Client::Client() : impl_(std::make_shared<Impl>()) {}

Client::~Client() {
    stop();
    if (impl_->thread.joinable()) {
        // The Client is being destroyed inside one of its own callbacks, and a thread cannot join
        // itself.
        if (std::this_thread::get_id() == impl_->threadId) {
            impl_->thread.detach();  // the loop holds its own reference and ends by itself
        } else {
            impl_->thread.join();
        }
    }
}

void Client::setEventHandler(EventHandler handler) {
    impl_->events = std::move(handler);
}

bool Client::connect(const std::string& ipv4, int port, ConnectCallback callback) {
    sockaddr_in address{};
    if (port <= 0 || port > 65535 || uv_ip4_addr(ipv4.c_str(), port, &address) != 0) {
        return false;
    }
    {
        // The state leaves Idle under the same lock that covers prepare(), so a second connect()
        // is refused and stop() never signals an uninitialised handle.
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (impl_->state != State::Idle || impl_->stopping) {
            return false;
        }
        impl_->prepare();
        impl_->state = State::Connecting;
    }
    impl_->connected = std::move(callback);
    // Must be set before the thread starts, since run() takes it over as its first step.
    impl_->keepAlive = impl_;
    Impl* impl = impl_.get();
    impl_->thread = std::thread([impl, address] { impl->run(address); });
    impl_->threadId = impl_->thread.get_id();
    return true;
}

bool Client::request(const std::string& route, json_t* body, ResponseCallback callback) {
    Message message;
    message.type = MessageType::Request;
    message.route = route;
    message.body = dumpBody(body);
    std::uint32_t id = 0;
    return impl_->queue(message, std::move(callback), nullptr, &id);
}

bool Client::notify(const std::string& route, json_t* body, NotifyCallback callback) {
    Message message;
    message.type = MessageType::Notify;
    message.route = route;
    message.body = dumpBody(body);
    return impl_->queue(message, nullptr, std::move(callback), nullptr);
}

bool Client::isConnected() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->state == State::Connected && !impl_->stopping;
}

void Client::stop() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Before connect() there is no loop to wake; setting the flag is enough to make a later
    // connect() return false. A repeated stop() changes nothing.
    if (impl_->state == State::Idle || impl_->stopping) {
        impl_->stopping = true;
        return;
    }
    impl_->stopping = true;
    impl_->silent = true;
    if (impl_->state != State::Closed) {
        // Only asks the loop to close and returns without waiting; the pending callbacks get their
        // -1 later, from onWake.
        uv_async_send(&impl_->wake);
    }
}

}  // namespace pomelo
