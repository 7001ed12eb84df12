/*
 * Runs HTTP requests one at a time on a worker thread and returns the answers to the main thread.
 * send() queues a job under mutex_ and wakes run(), which performs it with libcurl outside the
 * lock and posts the callback to the director's scheduler. During a transfer libcurl calls back
 * into a Transfer, which fills the response, caps the body and watches stopping_. The destructor
 * sets that same flag to end both the waiting and a running transfer, then joins the worker.
 */
#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/network/CurlSetup.h"

namespace engine {

namespace {

// What the curl callbacks below reach through their user pointer. It owns nothing: the response,
// the flag and the mutex belong to perform() and the client and must outlive easy_perform().
struct Transfer {
    HttpResponse* response = nullptr;
    std::size_t maxBodyBytes = 0;
    bool bodyTooLong = false;
    const bool* stopping = nullptr;
    std::mutex* mutex = nullptr;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // A body of exactly maxBodyBytes still passes. With a limit of 100 and 90 bytes held, a piece
    // of 10 is kept, while one of 11 is dropped whole and ends the transfer.
    if (transfer->response->body.size() + bytes > transfer->maxBodyBytes) {
        transfer->bodyTooLong = true;
        return 0;  // makes curl stop with a write error
    }
    transfer->response->body.append(data, bytes);
    return bytes;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    transfer->response->readHeaderLine(std::string(data, bytes));
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    // This is the client's own mutex and it is not recursive, so perform() must be called without
    // holding it, or the worker would deadlock here.
    std::lock_guard<std::mutex> lock(*transfer->mutex);
    return *transfer->stopping ? 1 : 0;  // non-zero aborts the transfer
}

}  // namespace

HttpClient::HttpClient() {
    // The director must outlive the worker, which hands answers to its scheduler: statics are
    // destroyed in the reverse order of their construction.
    Director::getInstance();
    worker_ = std::thread([this] { run(); });
}

HttpClient::~HttpClient() {
    {
        // The flag changes under the lock so that the worker cannot miss it between testing its
        // wait condition and going to sleep, which would leave join() hanging.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

HttpClient* HttpClient::getInstance() {
    static HttpClient client;
    return &client;
}

void HttpClient::send(HttpRequest request, Callback callback) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(Job{std::move(request), std::move(callback)});
    }
    wake_.notify_one();
}

void HttpClient::setCaBundle(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    caBundle_ = path;
}

void HttpClient::run() {
    for (;;) {
        Job job;
        std::string caBundle;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Copied under the lock, so a setCaBundle() call made during a transfer takes effect
            // with the next job.
            caBundle = caBundle_;
        }
        auto response = std::make_shared<HttpResponse>(perform(job.request, caBundle));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The destructor may have aborted this transfer, and then nothing is passed to the
            // scheduler any more.
            if (stopping_) {
                return;
            }
        }
        if (job.callback) {
            Director::getInstance()->getScheduler()->performFunctionInMainThread(
                [callback = std::move(job.callback), response] { callback(*response); });
        }
    }
}

HttpResponse HttpClient::perform(const HttpRequest& request, const std::string& caBundle) {
    HttpResponse response;
    // Opened here, on the worker, at the first transfer.
    const curlsetup::Curl* lib = curlsetup::library();
    if (lib == nullptr) {
        response.errorText = "libcurl cannot be loaded: " + curlsetup::loadError();
        log("HttpClient: %s", response.errorText.c_str());
        return response;
    }
    CURL* curl = lib->easy_init();
    if (curl == nullptr) {
        response.errorText = "cannot start a transfer";
        log("HttpClient: %s", response.errorText.c_str());
        return response;
    }
    Transfer transfer;
    transfer.response = &response;
    transfer.maxBodyBytes = request.maxBodyBytes;
    transfer.stopping = &stopping_;
    transfer.mutex = &mutex_;

    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headerList = nullptr;
    for (const auto& header : request.headers) {
        headerList = lib->slist_append(headerList, header.c_str());
    }
    // libcurl reads a timeout of 0 as no limit, so the value is kept at 1 ms or more: 0 seconds
    // becomes 1, and 2.5 seconds becomes 2500.
    const long timeoutMs = std::lround(std::max(0.001f, request.timeoutSeconds) * 1000.0f);

    lib->easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curlsetup::applyCommonOptions(*lib, curl);
    lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    lib->easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    if (!caBundle.empty()) {
        lib->easy_setopt(curl, CURLOPT_CAINFO, caBundle.c_str());
    }
    lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    lib->easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    lib->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib->easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    lib->easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib->easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (request.method == HttpRequest::Method::Post) {
        lib->easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying the body, so the request must stay alive and
        // unchanged until easy_perform() returns.
        lib->easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    } else {
        lib->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = lib->easy_perform(curl);
    lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.statusCode);
    // Tested before the code, because curl reports the piece refused by onBody() only as a write
    // error.
    if (transfer.bodyTooLong) {
        response.errorText =
            "answer longer than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else if (code != CURLE_OK) {
        response.errorText = errorBuffer[0] != '\0' ? errorBuffer : lib->easy_strerror(code);
    }
    if (!response.errorText.empty()) {
        // Only the scheme, host and path: queries may carry tokens.
        const std::string where = request.url.substr(0, request.url.find('?'));
        log("HttpClient: %s %s failed: %s",
            request.method == HttpRequest::Method::Post ? "POST" : "GET", where.c_str(),
            response.errorText.c_str());
    }
    // CURLOPT_HTTPHEADER does not copy the list, so it can be freed only after the transfer.
    lib->slist_free_all(headerList);
    lib->easy_cleanup(curl);
    return response;
}

}  // namespace engine
