/*
 * Runs queued HTTP requests one after another and hands each response to its callback through the
 * director's scheduler. send() appends to the queue; the worker in run(), or the browser build's
 * startNext() chain, takes the job at the head, turns it into an exchange, has the default
 * transport carry it and converts the outcome into a response. One mutex guards the queue, the
 * stopping flag and the certificate path. It is released before the transport starts, so send()
 * does not wait for the network.
 */
#include "engine/network/HttpClient.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#if !defined(__EMSCRIPTEN__)
#include "engine/network/CurlSetup.h"
#endif

namespace engine {

namespace {

// The shared pointer keeps the response alive until the scheduler runs the function, when the
// sender's locals are gone. With an empty callback the response is simply dropped.
void deliver(HttpClient::Callback callback, std::shared_ptr<HttpResponse> response) {
    if (callback) {
        Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [callback = std::move(callback), response] { callback(*response); });
    }
}

}  // namespace

HttpExchange HttpClient::exchangeOf(const HttpRequest& request, const std::string& caBundle) const {
    HttpExchange exchange;
    exchange.method = request.method == HttpRequest::Method::Post ? "POST" : "GET";
    exchange.url = request.url;
    exchange.headers = request.headers;
    if (request.method == HttpRequest::Method::Post) {
        exchange.body = request.body;
    }
    exchange.followRedirects = request.followRedirects;
    // One limit for the whole exchange, connection included.
    const long timeoutMs = std::lround(std::max(0.001f, request.timeoutSeconds) * 1000.0f);
    // Zero or negative seconds become 1 ms, because 0 would mean "no limit" to the transport; 30
    // seconds become 30000.
    exchange.connectTimeoutMs = timeoutMs;
    exchange.totalTimeoutMs = timeoutMs;
    exchange.maxBodyBytes = request.maxBodyBytes;
    exchange.caFile = caBundle;
    exchange.acceptEncoding = true;
    return exchange;
}

// Headers, body and error text are moved out of the outcome, so the caller must not read them
// there afterwards.
HttpResponse HttpClient::responseOf(const HttpRequest& request, HttpOutcome& outcome) const {
    HttpResponse response;
    // A failed exchange reports 0 even if a status had arrived, for example a 200 whose body then
    // passed the size limit.
    response.statusCode = outcome.answered() ? outcome.status : 0;
    response.headers = std::move(outcome.headers);
    response.body = std::move(outcome.body);
    response.errorText = std::move(outcome.error);
    if (!response.errorText.empty()) {
        // Only the scheme, host and path: queries may carry tokens.
        const std::string where = request.url.substr(0, request.url.find('?'));
        log("HttpClient: %s %s failed: %s",
            request.method == HttpRequest::Method::Post ? "POST" : "GET", where.c_str(),
            response.errorText.c_str());
    }
    return response;
}

#if defined(__EMSCRIPTEN__)

// The browser build: no worker thread; the exchanges start from the main thread one at a time,
// each when the one before it ended.
HttpClient::HttpClient() {
    Director::getInstance();
}

HttpClient::~HttpClient() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
}

void HttpClient::send(HttpRequest request, Callback callback) {
    bool idle = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The running job stays at the head of the queue until it ends, so an empty queue means
        // that nothing is in flight. Otherwise the end of the running exchange starts this job.
        idle = jobs_.empty();
        jobs_.push_back(Job{std::move(request), std::move(callback)});
    }
    if (idle) {
        startNext();
    }
}

void HttpClient::run() {}

void HttpClient::startNext() {
    struct Flight {
        Job job;
        HttpExchange exchange;
        HttpOutcome outcome;
    };
    auto flight = std::make_shared<Flight>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || jobs_.empty()) {
            return;
        }
        // Copied, not moved or popped: the entry left at the head tells send() that an exchange is
        // running.
        flight->job = jobs_.front();
        flight->exchange = exchangeOf(flight->job.request, caBundle_);
    }
    defaultHttpTransport()->start(flight->exchange, flight->outcome, {}, [this, flight] {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                return;
            }
            if (!jobs_.empty()) {
                jobs_.pop_front();
            }
        }
        // Queued before the next exchange starts, so callbacks keep the order of the requests.
        deliver(std::move(flight->job.callback),
                std::make_shared<HttpResponse>(responseOf(flight->job.request, flight->outcome)));
        startNext();
    });
}

#else

HttpClient::HttpClient() {
    // The director must outlive the worker, which hands answers to its scheduler: statics are
    // destroyed in the reverse order of their construction.
    Director::getInstance();
    curlsetup::prepareTransferThreads();
    // Started last, when every member is constructed, because run() uses the mutex and the queue
    // at once.
    worker_ = std::thread([this] { run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that the worker cannot miss it between testing its wait condition
        // and falling asleep.
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void HttpClient::send(HttpRequest request, Callback callback) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(Job{std::move(request), std::move(callback)});
    }
    wake_.notify_one();
}

void HttpClient::startNext() {}

void HttpClient::run() {
    // Handed to the transport as its cancel question. It locks the mutex itself, so it must not be
    // called with the mutex held.
    const auto stopping = [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        return stopping_;
    };
    for (;;) {
        Job job;
        HttpExchange exchange;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The condition covers spurious wake-ups and jobs queued before the wait began.
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            exchange = exchangeOf(job.request, caBundle_);
        }
        HttpOutcome outcome;
        defaultHttpTransport()->perform(exchange, outcome, {}, stopping);
        // Once the client is stopping, the outcome is dropped and its callback does not run.
        if (stopping()) {
            return;
        }
        deliver(std::move(job.callback),
                std::make_shared<HttpResponse>(responseOf(job.request, outcome)));
    }
}

#endif

HttpClient* HttpClient::getInstance() {
    static HttpClient client;
    return &client;
}

// Applies to exchanges started later; the running one carries its own copy of the path.
void HttpClient::setCaBundle(const std::string& path) {
    // The browser verifies certificates against its own store.
    std::lock_guard<std::mutex> lock(mutex_);
    caBundle_ = path;
}

}  // namespace engine
