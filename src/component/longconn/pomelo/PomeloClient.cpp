/*
 * Runs one client connection to a pomelo server on its own thread, which drives a libuv loop for
 * the socket, the timers and the wake-ups. Requests and notifies from other threads are encoded in
 * queue() and appended to a shared backlog, which the loop thread hands to the socket. Bytes
 * coming back pass through the package decoder, then onPackage() and onData(), to the waiting
 * callback or the event handler. One mutex guards the state, the backlog and the pending requests,
 * and callbacks run after it is released. A client goes through connect, handshake and close once,
 * and close() is where outstanding callbacks get their failure.
 */
#include "PomeloClient.h"

#include <uv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "PomeloProtocol.h"

namespace pomelo {

namespace {

using Clock = std::chrono::steady_clock;

// How long the loop keeps polling after a turn with work before it blocks.
constexpr auto kPollAfterWork = std::chrono::microseconds(100);

// Moves forward from Idle to Connecting, Handshaking and Connected, and can jump to Closed from
// each state after Idle. Nothing leaves Closed, so a Client connects at most once.
enum class State { Idle, Connecting, Handshaking, Connected, Closed };

// JSON_ENCODE_ANY lets a bare value through, so a body holding the number 5 becomes "5". A null
// body, or one that cannot be dumped, is sent as an empty object.
std::string dumpBody(json_t* body) {
    if (body == nullptr) {
        return "{}";
    }
    char* text = json_dumps(body, JSON_COMPACT | JSON_ENCODE_ANY);
    std::string result = text != nullptr ? text : "{}";
    std::free(text);
    return result;
}

// Lives on the heap from flushBacklog() until the write callback, because libuv refers to both the
// request and the bytes while the write is in flight. One write can carry several queued packages,
// hence the list of callbacks.
struct WriteRequest {
    uv_write_t request;
    std::string bytes;
    std::vector<Client::NotifyCallback> written;  // notifies only
};

// A sent request waiting for its answer, keyed by message id in Impl::pending. The callback is
// moved out and the entry removed under the lock before the call, so an answer, a time-out and a
// close cannot both report the same request.
struct Pending {
    Client::ResponseCallback callback;
    Client::Deadline deadline = Client::kNoDeadline;
};

}  // namespace

// Shared between the Client and the running loop, so that it outlives a Client destroyed from
// inside one of its own callbacks. The libuv handles belong to the loop thread once run() starts;
// other threads reach it through the fields under the mutex and uv_async_send().
struct Client::Impl : std::enable_shared_from_this<Impl> {
    // Not recursive, so release it before running a callback: a callback may call request(),
    // notify() or stop(), which lock it again.
    mutable std::mutex mutex;
    State state = State::Idle;
    bool stopping = false;
    bool silent = false;  // stopped by the owner: no events
    // What waits for the loop to write it, in order, with the notifies waiting for it.
    bool writing = false;  // a loop write is in flight
    // Senders read it under the lock to decide whether a wake-up is needed.
    bool polling = false;  // the loop looks at the backlog by itself for now
    std::string backlog;
    // Grows by one entry per queued package, an empty one when nobody waits for the write. It is
    // swapped together with backlog so that callbacks stay with their bytes.
    std::vector<NotifyCallback> backlogWritten;
    std::map<std::uint32_t, Pending> pending;
    std::uint32_t nextId = 1;
    Handshake handshake;  // the server's heartbeat and route dictionary, once connected
    std::string lastError;
    Deadline connectDeadline = kNoDeadline;

    EventHandler events;
    // Touched by the loop thread alone once it runs, hence no lock. It is moved out before being
    // called, so the attempt reports its result once.
    ConnectCallback connected;
    std::thread thread;
    std::thread::id threadId;
    std::thread::id loopThread;  // set by the loop itself

    uv_loop_t loop{};
    uv_tcp_t tcp{};
    uv_connect_t connectRequest{};
    uv_async_t wake{};
    uv_timer_t heartbeat{};  // sends a heartbeat every interval
    uv_timer_t silence{};    // restarted by every byte from the server
    uv_timer_t deadlines{};  // the nearest request or connect deadline
    bool tcpOpen = false;
    PackageDecoder decoder;
    // Zero until the handshake is read, which keeps onBytes() from starting the silence timer too
    // early.
    std::uint64_t heartbeatMs = 0;
    std::shared_ptr<Impl> keepAlive;  // held by the running loop

    // Caller's thread, before the network thread starts.
    void prepare() {
        // Runs while the state is still Idle. The wake handle must be open before the state
        // changes, because stop() signals it in each state other than Idle and Closed.
        uv_loop_init(&loop);
        loop.data = this;
        uv_async_init(&loop, &wake,
                      [](uv_async_t* handle) { static_cast<Impl*>(handle->loop->data)->onWake(); });
        uv_timer_init(&loop, &heartbeat);
        uv_timer_init(&loop, &silence);
        uv_timer_init(&loop, &deadlines);
        heartbeat.data = this;
        silence.data = this;
        deadlines.data = this;
        uv_tcp_init(&loop, &tcp);
        tcpOpen = true;
        // Turns off the delay that gathers small writes, so a short request leaves at once.
        uv_tcp_nodelay(&tcp, 1);
    }

    void run(sockaddr_in address) {
        // Taking the reference out of the member breaks the cycle of Impl holding itself. The
        // local copy is released when run() returns, after the loop is closed, and that may
        // destroy the Impl.
        const std::shared_ptr<Impl> self = std::move(keepAlive);
        {
            std::lock_guard<std::mutex> lock(mutex);
            loopThread = std::this_thread::get_id();
        }
        connectRequest.data = this;
        const int started =
            uv_tcp_connect(&connectRequest, &tcp, reinterpret_cast<const sockaddr*>(&address),
                           [](uv_connect_t* request, int status) {
                               static_cast<Impl*>(request->data)->onConnect(status);
                           });
        // A failed start reports through close() like a later failure. The loop still has to run
        // afterwards, since closed handles are finished by a loop turn and uv_loop_close() needs
        // them gone.
        if (started != 0) {
            fail(false, uv_strerror(started));
        } else {
            armDeadlines();
        }
        runLoop();
        uv_loop_close(&loop);
    }

    // The loop, polling without blocking for a moment after each turn with work: a send queued
    // meanwhile (the next request of a conversation, typically) is picked up without the cost
    // of waking the thread. Then it blocks until the socket, a timer or a wake-up calls.
    void runLoop() {
        for (;;) {
            setPolling(true);
            const auto until = Clock::now() + kPollAfterWork;
            int alive = 0;
            for (;;) {
                // Returns zero once the handles are closed and nothing is left to do, which is how
                // the thread ends.
                alive = uv_run(&loop, UV_RUN_NOWAIT);
                // Needed on each turn, because senders that saw polling set left their bytes
                // without waking the loop.
                flushBacklog();
                if (alive == 0 || Clock::now() >= until) {
                    break;
                }
                std::this_thread::yield();  // a busy machine gets the core back
            }
            if (alive == 0) {
                return;
            }
            // Senders wake the loop from now on; what came before this is written first.
            if (!setPolling(false)) {
                continue;
            }
            if (uv_run(&loop, UV_RUN_ONCE) == 0) {
                return;
            }
        }
    }

    // False when bytes wait in the backlog (the loop goes on polling instead of blocking).
    bool setPolling(bool on) {
        // Clearing the flag and checking the backlog under one lock closes the gap before
        // blocking: bytes queued earlier are seen here, and a later sender sees the flag cleared
        // and wakes the loop. A write in flight does not prevent blocking, since its completion
        // flushes the backlog itself.
        std::lock_guard<std::mutex> lock(mutex);
        polling = on;
        return on || backlog.empty() || writing;
    }

    bool onLoopThread() {
        std::lock_guard<std::mutex> lock(mutex);
        return loopThread == std::this_thread::get_id();
    }

    void onConnect(int status) {
        // Closing the socket during an attempt also lands here with an error status; fail() then
        // does nothing, as the state is already Closed.
        if (status != 0) {
            fail(false, std::string("cannot connect: ") + uv_strerror(status));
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
        // The allocated buffer is freed in the read callback whatever the outcome. A count of zero
        // means nothing to read for now and is neither data nor an error; a negative one covers
        // end of stream and read errors.
        uv_read_start(
            reinterpret_cast<uv_stream_t*>(&tcp),
            [](uv_handle_t*, size_t suggested, uv_buf_t* buffer) {
                buffer->base = static_cast<char*>(std::malloc(suggested));
                buffer->len = buffer->base != nullptr ? suggested : 0;
            },
            [](uv_stream_t* stream, ssize_t count, const uv_buf_t* buffer) {
                auto* self = static_cast<Impl*>(stream->data);
                if (count > 0) {
                    self->onBytes(buffer->base, static_cast<std::size_t>(count));
                } else if (count < 0) {
                    self->fail(true, "the server closed the connection");
                }
                std::free(buffer->base);
            });
        // Goes through sendBytes(), which accepts bytes in this state, while queue() refuses user
        // messages until the connection is Connected.
        writePackage(PackageType::Handshake,
                     R"({"sys":{"type":"bazaarium-c","version":"1.0.0"},"user":{}})", nullptr);
    }

    void onBytes(const char* data, std::size_t size) {
        // One read may hold part of a package or several of them. The decoder keeps the remainder,
        // and the loop below takes out whole packages until it needs more bytes.
        decoder.feed(data, size);
        if (heartbeatMs > 0) {
            // Silence for twice the interval means the server is gone.
            uv_timer_start(
                &silence, [](uv_timer_t* timer) { static_cast<Impl*>(timer->data)->onSilence(); },
                2 * heartbeatMs, 0);
        }
        Package package;
        for (;;) {
            // Checked before each package because the previous one may have closed the connection,
            // as a kick or a refused handshake does; what follows it in the same read is dropped.
            if (closed()) {
                return;
            }
            const auto result = decoder.next(package);
            if (result == PackageDecoder::Result::NeedMore) {
                return;
            }
            if (result == PackageDecoder::Result::Error || !onPackage(package)) {
                std::fprintf(stderr, "pomelo: malformed data from the server, closing\n");
                fail(true, "malformed data from the server");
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
                // Needs no answer: onBytes() has already restarted the silence timer, and our own
                // heartbeats follow their own timer.
                return now == State::Connected;
            case PackageType::Data:
                return now == State::Connected && onData(package.body);
            case PackageType::Kick: {
                // Whatever the body says, a kick ends the connection.
                json_t* reason =
                    json_loadb(package.body.data(), package.body.size(), JSON_DECODE_ANY, nullptr);
                // The handler sees "kick" first and "disconnect" from close() after it. The reason
                // may be null when the body is not JSON, and it is released right after the call.
                emit("kick", reason);
                json_decref(reason);
                close("disconnect", "kicked by the server");
                return true;
            }
            case PackageType::HandshakeAck:
                break;
        }
        return false;
    }

    bool onHandshake(const std::string& body) {
        Handshake answer;
        std::string why;
        if (!readHandshake(body, answer, why)) {
            std::fprintf(stderr, "pomelo: %s; closing\n", why.c_str());
            fail(false, why);
            // True although the handshake failed: the connection is already closed with its own
            // reason, and false would make onBytes() report malformed data as well.
            return true;
        }
        writePackage(PackageType::HandshakeAck, "", nullptr);
        // An interval of 3 seconds gives 3000 ms between our heartbeats and 6000 ms of allowed
        // silence from the server.
        heartbeatMs = static_cast<std::uint64_t>(answer.heartbeatSeconds) * 1000;
        writePackage(PackageType::Heartbeat, "", nullptr);
        uv_timer_start(
            &heartbeat, [](uv_timer_t* timer) { static_cast<Impl*>(timer->data)->onHeartbeat(); },
            heartbeatMs, heartbeatMs);
        uv_timer_start(
            &silence, [](uv_timer_t* timer) { static_cast<Impl*>(timer->data)->onSilence(); },
            2 * heartbeatMs, 0);
        {
            // The route dictionary and the Connected state are published under one lock, so
            // queue() cannot see the state without the dictionary. This comes before the callback,
            // which may then send its first request straight away.
            std::lock_guard<std::mutex> lock(mutex);
            handshake = std::move(answer);
            state = State::Connected;
            connectDeadline = kNoDeadline;
        }
        if (connected) {
            auto callback = std::move(connected);
            connected = nullptr;
            callback(true);
        }
        return true;
    }

    void onHeartbeat() { writePackage(PackageType::Heartbeat, "", nullptr); }

    void onSilence() {
        std::fprintf(stderr, "pomelo: heartbeat time-out\n");
        close("timeout", "nothing from the server for twice the heartbeat interval");
    }

    bool onData(const std::string& data) {
        Message message;
        // A false result from this method makes onBytes() close the whole connection, so it is
        // kept for data that cannot be understood, not for answers that nobody waits for.
        if (!decodeMessage(data, message)) {
            return false;
        }
        if (message.compressedRoute) {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = handshake.codeToRoute.find(message.routeCode);
            if (it == handshake.codeToRoute.end()) {
                return false;  // a code the server's dictionary never named
            }
            message.route = it->second;
        }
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
                std::lock_guard<std::mutex> lock(mutex);
                auto it = pending.find(message.id);
                // An id that is not found is ignored. An answer arriving after its request timed
                // out ends up here, since onDeadlines() has removed the entry.
                if (it != pending.end()) {
                    callback = std::move(it->second.callback);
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
        // The body is lent to the callback or handler for the duration of the call; one that wants
        // to keep it must take its own reference. It is null when the message had no body.
        json_decref(body);
        return ok;
    }

    // Loop thread: fails what is overdue and waits for the next deadline.
    void onDeadlines() {
        const Deadline now = Clock::now();
        // Collected under the lock and called after it, so that a callback may queue a new request
        // without blocking on the mutex or disturbing the iteration.
        std::vector<ResponseCallback> overdue;
        bool connectOverdue = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto it = pending.begin(); it != pending.end();) {
                if (it->second.deadline <= now) {
                    overdue.push_back(std::move(it->second.callback));
                    it = pending.erase(it);
                } else {
                    ++it;
                }
            }
            connectOverdue = (state == State::Connecting || state == State::Handshaking) &&
                             connectDeadline <= now;
        }
        for (auto& callback : overdue) {
            callback(kTimedOut, nullptr);
        }
        if (connectOverdue) {
            fail(false, "connect time-out");
            return;
        }
        // A one-shot timer has to be set again for the requests that are left. This also covers a
        // timer that fired slightly early and found nothing overdue.
        armDeadlines();
    }

    // Loop thread: the deadline timer at the nearest deadline.
    void armDeadlines() {
        // Works as "none" because it compares later than real deadlines, so std::min replaces it
        // with the first real one.
        Deadline next = kNoDeadline;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (state == State::Closed) {
                return;
            }
            if (state == State::Connecting || state == State::Handshaking) {
                next = connectDeadline;
            }
            for (const auto& [id, request] : pending) {
                next = std::min(next, request.deadline);
            }
        }
        if (next == kNoDeadline) {
            uv_timer_stop(&deadlines);
            return;
        }
        // The cast drops fractions: a deadline 2.7 ms away counts as 2 and the timer gets 3. One
        // already past counts as 0 and the timer gets 1, so its failure comes from the timer and
        // not from inside this call.
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        // libuv counts whole milliseconds: one more so that the deadline has passed by then.
        uv_timer_start(
            &deadlines, [](uv_timer_t* timer) { static_cast<Impl*>(timer->data)->onDeadlines(); },
            static_cast<std::uint64_t>(std::max<long long>(0, wait) + 1), 0);
    }

    void emit(const std::string& event, json_t* body) {
        // Silence applies to events only. After stop(), pending requests and queued notifies still
        // get their -1 through their own callbacks.
        bool quiet;
        {
            std::lock_guard<std::mutex> lock(mutex);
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
        sendBytes(std::move(bytes), std::move(written));
    }

    // Any thread. The bytes join the backlog; the loop writes it (woken when this is another
    // thread).
    void sendBytes(std::string bytes, NotifyCallback written) {
        {
            // The state is checked under the same lock that close() takes to mark the connection
            // Closed and empty the backlog, so bytes are either refused here or their callback is
            // failed there.
            std::unique_lock<std::mutex> lock(mutex);
            if (state == State::Closed) {
                lock.unlock();
                if (written) {
                    written(-1);
                }
                return;
            }
            backlog.append(bytes);
            backlogWritten.push_back(std::move(written));
            if (loopThread != std::this_thread::get_id()) {
                // A polling loop finds the bytes by itself; a blocked one is woken (safe from
                // any thread while the handle is open, which the lock guarantees).
                if (!polling) {
                    uv_async_send(&wake);
                }
                return;
            }
        }
        // On the loop thread the bytes can go out directly, with no wake-up. The lock has been
        // released, as flushBacklog() takes it again.
        flushBacklog();
    }

    // Loop thread: hands the backlog to libuv, one write at a time; what the socket takes at
    // once is written before uv_write returns.
    void flushBacklog() {
        auto* write = new WriteRequest();
        {
            std::lock_guard<std::mutex> lock(mutex);
            // With a write in flight the bytes stay in the backlog, and the completion callback
            // calls this method again. Packages queued meanwhile therefore leave together, in the
            // order they were appended.
            if (writing || backlog.empty() || state == State::Closed) {
                delete write;
                return;
            }
            writing = true;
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
                                         for (auto& callback : done->written) {
                                             if (callback) {
                                                 // Zero means the bytes were handed to the socket,
                                                 // not that the server has handled them. A write cut
                                                 // off by close() completes with an error status and
                                                 // reports -1.
                                                 callback(status == 0 ? 0 : -1);
                                             }
                                         }
                                         delete done;
                                         self->flushBacklog();
                                     });
        // libuv does not run the completion callback for a write it refused to start, so the
        // notifies are answered and the request is freed here.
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

    void onWake() {
        bool stop;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = stopping;
        }
        // stop() may be called on another thread, but handles must be closed on the loop thread,
        // so it leaves a flag and the closing happens here.
        if (stop) {
            close(nullptr, "stopped");
            return;
        }
        flushBacklog();
        // A request queued before this wake-up may have a nearer deadline than the one the timer
        // was set for.
        armDeadlines();
    }

    // Ends the connection: a failed attempt, or a broken stream (with "disconnect").
    void fail(bool broken, const std::string& why) {
        State before;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // A stream that breaks before the handshake is done counts as a failed attempt: the
            // connect callback gets false and no "disconnect" is emitted.
            before = state;
        }
        close(before == State::Connected && broken ? "disconnect" : nullptr, why);
    }

    // Closes every handle once; pending requests get -1, a running attempt fails, and `event`
    // (when given) is emitted.
    void close(const char* event, const std::string& why) {
        std::map<std::uint32_t, Pending> failed;
        std::vector<NotifyCallback> unsent;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (state == State::Closed) {
                return;
            }
            // Set before the callbacks below run, so a request made from one of them is refused
            // and not added to a connection that is going away. The first reason is the one that
            // stays in lastError.
            state = State::Closed;
            lastError = why;
            failed.swap(pending);
            unsent.swap(backlogWritten);
            backlog.clear();
            // Closed under the lock: no other thread wakes the loop from now on.
            uv_close(reinterpret_cast<uv_handle_t*>(&wake), nullptr);
        }
        for (uv_timer_t* timer : {&heartbeat, &silence, &deadlines}) {
            uv_timer_stop(timer);
            uv_close(reinterpret_cast<uv_handle_t*>(timer), nullptr);
        }
        if (tcpOpen) {
            tcpOpen = false;
            uv_close(reinterpret_cast<uv_handle_t*>(&tcp), nullptr);
        }
        // Order of reports: the connect attempt, then the pending requests, then the unsent
        // notifies, then the event. When the handler hears "disconnect", the requests have already
        // been failed.
        if (connected) {
            auto callback = std::move(connected);
            connected = nullptr;
            callback(false);
        }
        for (auto& [id, request] : failed) {
            request.callback(-1, nullptr);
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

    // False means that nothing was queued and neither callback will be called, so the caller has
    // to handle the failure itself. After true, a failure arrives through the callback.
    bool queue(const Message& message, ResponseCallback response, NotifyCallback written,
               Deadline deadline) {
        std::string package;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (state != State::Connected || stopping) {
                return false;
            }
            Message numbered = message;
            if (message.type == MessageType::Request) {
                // Ids count up from 1. After 4294967295 the counter wraps to 0, which is skipped,
                // so the next request gets 1 again.
                numbered.id = nextId++;
                if (nextId == 0) {
                    nextId = 1;
                }
            }
            // Routes the server's dictionary names travel as their codes.
            auto code = handshake.routeToCode.find(message.route);
            if (code != handshake.routeToCode.end()) {
                numbered.compressedRoute = true;
                numbered.routeCode = code->second;
            }
            std::string bytes;
            if (!encodeMessage(numbered, bytes) ||
                !encodePackage(PackageType::Data, bytes, package)) {
                return false;
            }
            if (message.type == MessageType::Request) {
                // Registered before the bytes are sent, so that even an immediate answer finds its
                // callback.
                pending[numbered.id] = Pending{std::move(response), deadline};
            }
        }
        // Must come after the lock is released, since sendBytes() takes it. If the connection
        // closes in between, close() fails the pending request and sendBytes() fails the notify,
        // so the true returned below still holds.
        sendBytes(std::move(package), std::move(written));
        return true;
    }
};

Client::Client() : impl_(std::make_shared<Impl>()) {}

// Waits for the loop thread to finish, including the -1 callbacks it still delivers. Do not
// destroy a Client while holding a lock that such a callback needs. From inside a callback,
// joining would mean the thread waiting for itself, hence the detach.
Client::~Client() {
    stop();
    if (impl_->thread.joinable()) {
        if (std::this_thread::get_id() == impl_->threadId) {
            impl_->thread.detach();  // the loop holds its own reference and ends by itself
        } else {
            impl_->thread.join();
        }
    }
}

// Call it before connect(): the loop thread reads the handler without a lock.
void Client::setEventHandler(EventHandler handler) {
    impl_->events = std::move(handler);
}

bool Client::connect(const std::string& ipv4, int port, ConnectCallback callback,
                     Deadline deadline) {
    sockaddr_in address{};
    // Takes a numeric IPv4 address and a port from 1 to 65535; a host name is refused. When
    // connect() returns false the callback is not called.
    if (port <= 0 || port > 65535 || uv_ip4_addr(ipv4.c_str(), port, &address) != 0) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (impl_->state != State::Idle || impl_->stopping) {
            return false;
        }
        impl_->prepare();
        impl_->state = State::Connecting;
        impl_->connectDeadline = deadline;
    }
    // Set without the lock because the loop thread does not exist yet; starting it below makes
    // both members visible to it. The thread is given a plain pointer, and keepAlive is what keeps
    // that pointer valid.
    impl_->connected = std::move(callback);
    impl_->keepAlive = impl_;
    Impl* impl = impl_.get();
    impl_->thread = std::thread([impl, address] { impl->run(address); });
    impl_->threadId = impl_->thread.get_id();
    return true;
}

bool Client::request(const std::string& route, json_t* body, ResponseCallback callback,
                     Deadline deadline) {
    Message message;
    message.type = MessageType::Request;
    message.route = route;
    message.body = dumpBody(body);
    return impl_->queue(message, std::move(callback), nullptr, deadline);
}

bool Client::notify(const std::string& route, json_t* body, NotifyCallback callback) {
    Message message;
    message.type = MessageType::Notify;
    message.route = route;
    message.body = dumpBody(body);
    return impl_->queue(message, nullptr, std::move(callback), kNoDeadline);
}

bool Client::isConnected() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Turns false as soon as stop() is called, before the loop has closed the socket.
    return impl_->state == State::Connected && !impl_->stopping;
}

std::string Client::lastError() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->lastError;
}

// Returns without waiting; the loop closes the connection when it wakes. Before connect() it just
// sets the flag, which makes a later connect() return false.
void Client::stop() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->state == State::Idle || impl_->stopping) {
        impl_->stopping = true;
        return;
    }
    impl_->stopping = true;
    impl_->silent = true;
    // Holding the lock here keeps the wake handle open during the call, since close() marks the
    // state and closes the handle under the same lock.
    if (impl_->state != State::Closed) {
        uv_async_send(&impl_->wake);
    }
}

}  // namespace pomelo
