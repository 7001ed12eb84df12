// The browser build's HTTP client: the browser's own fetch through emscripten, on the main
// thread, with no worker thread. The same rules as the desktop client: requests run one after
// the other in the order they were sent, answers reach their callbacks at the start of a frame,
// only http and https, bodies capped.

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <sstream>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/network/FetchHeaderList.h"
#include "engine/network/HttpClient.h"

namespace engine {

namespace {

bool isHttpUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// The request in flight: what fetch() needs to stay alive until it answers.
struct Flight {
    HttpClient* client = nullptr;
    HttpRequest request;
    HttpClient::Callback callback;
    std::unique_ptr<engine::FetchHeaderList> headers;
};

HttpResponse responseOf(emscripten_fetch_t* fetch, const HttpRequest& request) {
    HttpResponse response;
    response.statusCode = fetch->status;
    if (fetch->status == 0) {
        response.errorText = fetch->statusText[0] != '\0' ? fetch->statusText : "no answer";
        return response;
    }
    const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
    std::string headers(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
    std::istringstream lines(headers.c_str());
    for (std::string line; std::getline(lines, line);) {
        response.readHeaderLine(line);
    }
    if (static_cast<std::size_t>(fetch->numBytes) > request.maxBodyBytes) {
        response.errorText = "answer body too long";
        return response;
    }
    response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    return response;
}

}  // namespace

HttpClient::HttpClient() {
    Director::getInstance();
}

HttpClient::~HttpClient() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
}

HttpClient* HttpClient::getInstance() {
    static HttpClient client;
    return &client;
}

void HttpClient::send(HttpRequest request, Callback callback) {
    bool idle = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idle = jobs_.empty();
        jobs_.push_back(Job{std::move(request), std::move(callback)});
    }
    if (idle) {
        run();
    }
}

void HttpClient::setCaBundle(const std::string& path) {
    // The browser verifies certificates against its own store.
    std::lock_guard<std::mutex> lock(mutex_);
    caBundle_ = path;
}

// Ends the job at the head of the queue: its answer goes to the main thread, the next job starts.
void HttpClient::finish(Callback callback, HttpResponse response) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!jobs_.empty()) {
            jobs_.pop_front();
        }
    }
    if (callback) {
        Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [callback = std::move(callback), response = std::move(response)] {
                callback(response);
            });
    }
    run();
}

// Starts the job at the head of the queue; its answer starts the next one.
void HttpClient::run() {
    auto flight = std::make_unique<Flight>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || jobs_.empty()) {
            return;
        }
        flight->client = this;
        flight->request = jobs_.front().request;
        flight->callback = jobs_.front().callback;
    }
    const HttpRequest& request = flight->request;
    if (!isHttpUrl(request.url)) {
        HttpResponse refused;
        refused.errorText = "only http and https addresses are fetched";
        finish(flight->callback, std::move(refused));
        return;
    }
    flight->headers = std::make_unique<engine::FetchHeaderList>(request.headers);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, request.method == HttpRequest::Method::Post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(request.timeoutSeconds * 1000.0f);
    attr.requestHeaders = flight->headers->data();
    if (request.method == HttpRequest::Method::Post) {
        attr.requestData = request.body.data();
        attr.requestDataSize = request.body.size();
    }
    attr.userData = flight.get();
    auto done = [](emscripten_fetch_t* fetch) {
        std::unique_ptr<Flight> owned(static_cast<Flight*>(fetch->userData));
        HttpResponse response = responseOf(fetch, owned->request);
        emscripten_fetch_close(fetch);
        auto* client = owned->client;
        auto callback = std::move(owned->callback);
        owned.reset();
        const bool stopping = [client] {
            std::lock_guard<std::mutex> lock(client->mutex_);
            return client->stopping_;
        }();
        if (stopping) {
            return;
        }
        client->finish(std::move(callback), std::move(response));
    };
    attr.onsuccess = done;
    attr.onerror = done;
    Flight* started = flight.release();
    if (emscripten_fetch(&attr, started->request.url.c_str()) == nullptr) {
        std::unique_ptr<Flight> owned(started);
        HttpResponse failed;
        failed.errorText = "the browser refused the request";
        finish(owned->callback, std::move(failed));
    }
}

}  // namespace engine
