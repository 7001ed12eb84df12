#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/network/HttpTransport.h"

namespace engine {

struct HttpRequest {
    enum class Method { Get, Post };

    Method method = Method::Get;
    std::string url;                       // http:// or https:// only
    std::vector<std::string> headers;      // whole lines, "Name: value"
    std::string body;                      // sent with Post
    float timeoutSeconds = 30.0f;          // the whole exchange, connection included
    bool followRedirects = true;           // at most five, http and https only
    std::size_t maxBodyBytes = 64u << 20;  // a longer answer is cut off and reported as an error
};

struct HttpResponse {
    long statusCode = 0;                                       // 0 when no answer arrived
    std::vector<std::pair<std::string, std::string>> headers;  // of the final answer, in order
    std::string body;
    std::string errorText;  // empty when an answer arrived; any status code counts as an answer

    // An answer with a 2xx status.
    bool succeeded() const { return errorText.empty() && statusCode >= 200 && statusCode < 300; }
    // The first header of that name (case-insensitive); empty when there is none.
    std::string header(const std::string& name) const;
    // Takes one header line of the answer as the transfer delivers it ("Name: value\r\n"); a
    // status line starts over, since the headers of a redirect or a 100 Continue are not the
    // final answer's.
    void readHeaderLine(const std::string& line);
};

// HTTP on one worker thread (the browser build: one exchange at a time from the main thread),
// over the system's one HttpTransport. Requests run one after the other in the order they were
// sent; each answer (or failure) is handed to its callback on the main thread, through the
// director's scheduler, at the start of a frame. Certificates and host names of HTTPS peers are
// always verified.
class HttpClient {
  public:
    using Callback = std::function<void(const HttpResponse&)>;

    HttpClient();
    ~HttpClient();  // abandons queued requests, aborts the running one, joins the worker
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    static HttpClient* getInstance();

    // Thread-safe. The callback runs on the main thread; it may be empty.
    void send(HttpRequest request, Callback callback);

    // The file of trusted certificates; empty means the system's store.
    void setCaBundle(const std::string& path);

  private:
    struct Job {
        HttpRequest request;
        Callback callback;
    };
    void run();
    HttpExchange exchangeOf(const HttpRequest& request, const std::string& caBundle) const;
    HttpResponse responseOf(const HttpRequest& request, HttpOutcome& outcome) const;
    void startNext();  // the browser build: starts the job at the head of the queue

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::string caBundle_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
