// The HTTP transport of the browser build: the browser's own fetch through emscripten, started
// and answered on the main thread (the page has no worker thread for it).
//
// What the browser decides for itself: redirects (followed by the browser, to http and https
// only), certificates (its own store: caFile is not used) and one time-out for the whole
// exchange (totalTimeoutMs; the connect and stall limits have no counterpart).
#include <emscripten/fetch.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/FileOps.h"
#include "engine/network/FetchHeaderList.h"
#include "engine/network/HttpTransport.h"

namespace engine {

namespace {

// The delimiters in formBody() and the Content-Type line in start() must carry this same text, or
// the server cannot split the form.
constexpr const char* kBoundary = "----bazaarium-form-7d2f9c41";

// A multipart form in part order.
std::string formBody(const HttpExchange& exchange) {
    std::string body;
    for (const auto& part : exchange.form) {
        // A text part named "id" holding 7 becomes the delimiter line, the disposition line with
        // name="id", the Content-Type line, an empty line, then 7. The line break after the bytes
        // belongs to the next delimiter, not to the part.
        body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" +
                part.name + "\"";
        body += part.binary ? "; filename=\"data\"\r\nContent-Type: application/octet-stream"
                            : "\r\nContent-Type: text/html";
        body += "\r\n\r\n" + part.bytes + "\r\n";
    }
    // The two extra dashes at the end mark the last delimiter.
    body += std::string("--") + kBoundary + "--\r\n";
    return body;
}

// One exchange in flight: what fetch() reads until it answers, and whom to tell.
struct Flight {
    // Exchange and outcome belong to the caller of start() and must live until `done` is called.
    const HttpExchange* exchange = nullptr;
    HttpOutcome* outcome = nullptr;
    HttpTransport::Progress progress;
    std::function<void()> done;
    // fetch() reads the request body from here without copying it, so it can't be a local of
    // start(), which returns before the answer comes.
    std::string body;
    std::unique_ptr<FetchHeaderList> headers;
    // Set by progressed() and turned into a failure by finished(); the mark itself doesn't stop
    // the transfer.
    bool tooLarge = false;
};

// Writes the body file whole; false with the outcome failed.
bool writeBodyFile(const HttpExchange& exchange, const char* data, std::size_t size,
                   HttpOutcome& outcome) {
    FileOps& files = FileOps::system();
    int handle = -1;
    int error = files.createFile(exchange.bodyFile, handle);
    if (error == 0) {
        error = files.write(handle, data, size);
        // Closed even after a failed write, so the handle isn't leaked. The write's error is kept
        // over the close's, being the earlier cause.
        const int closed = files.close(handle);
        error = error != 0 ? error : closed;
    }
    if (error != 0) {
        files.remove(exchange.bodyFile);
        outcome.fail(error == ENOSPC || error == EDQUOT ? HttpOutcome::Failure::DiskFull
                                                        : HttpOutcome::Failure::WriteFailed,
                     "cannot write " + exchange.bodyFile + ": " + std::strerror(error));
        return false;
    }
    return true;
}

// Serves as both the success and the error callback, because emscripten reports a status such as
// 404 as an error although it is a full answer. It takes back the Flight that start() released,
// which is freed on return.
void finished(emscripten_fetch_t* fetch) {
    std::unique_ptr<Flight> flight(static_cast<Flight*>(fetch->userData));
    const HttpExchange& exchange = *flight->exchange;
    HttpOutcome& outcome = *flight->outcome;
    outcome.status = fetch->status;
    const auto size = static_cast<std::size_t>(fetch->numBytes);
    // The final size is tested as well, in case no progress event showed the excess.
    if (flight->tooLarge || size > exchange.maxBodyBytes) {
        outcome.fail(HttpOutcome::Failure::TooLarge,
                     "answer longer than " + std::to_string(exchange.maxBodyBytes) + " bytes");
    } else if (fetch->status == 0) {
        // Status 0 means that no HTTP answer arrived, for example after a network failure or a
        // time-out.
        outcome.fail(HttpOutcome::Failure::NoAnswer, fetch->statusText[0] != '\0'
                                                         ? fetch->statusText
                                                         : "no answer from the server");
    } else {
        // The length leaves out the terminating zero that the next call writes, so the buffer gets
        // one byte more and is trimmed afterwards.
        const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
        std::string headers(length + 1, '\0');
        emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
        headers.resize(length);
        // The browser gives the headers without a status line. One is made up, such as "HTTP/1.1
        // 404", so that readHeaderLine() gets the same sequence as from libcurl.
        outcome.readHeaderLine("HTTP/1.1 " + std::to_string(fetch->status) + "\r\n");
        std::istringstream lines(headers);
        for (std::string line; std::getline(lines, line);) {
            // getline() removed the line feed; it is put back so each line arrives with its
            // ending.
            outcome.readHeaderLine(line + "\n");
        }
        outcome.bodyBytes = size;
        if (exchange.bodyFile.empty()) {
            outcome.body.assign(fetch->data, size);
        } else {
            writeBodyFile(exchange, fetch->data, size, outcome);
        }
    }
    // Frees fetch->data, so it must come after the body has been copied or written.
    emscripten_fetch_close(fetch);
    // Called last, when the outcome is complete; exchange and outcome are not touched again, so
    // the callback may let them go.
    flight->done();
}

void progressed(emscripten_fetch_t* fetch) {
    auto* flight = static_cast<Flight*>(fetch->userData);
    const auto received = static_cast<std::uint64_t>(fetch->dataOffset + fetch->numBytes);
    // Either count can exceed the cap: with a cap of 100, an announced total of 500 marks the
    // flight at the first event. An unknown total is 0 and leaves the decision to the bytes
    // received.
    if (received > flight->exchange->maxBodyBytes ||
        static_cast<std::uint64_t>(fetch->totalBytes) > flight->exchange->maxBodyBytes) {
        flight->tooLarge = true;
    }
    if (flight->progress) {
        flight->progress(static_cast<std::uint64_t>(fetch->totalBytes), received);
    }
}

class FetchTransport : public HttpTransport {
  public:
    bool blocks() const override { return false; }

    void perform(const HttpExchange&, HttpOutcome& outcome, const Progress&,
                 const Cancelled&) override {
        // A blocking exchange would stop the page.
        outcome.fail(HttpOutcome::Failure::NoAnswer, "the browser's exchanges do not block");
    }

    // Returns before the answer; finished() fills the outcome later. Each path leads to one call
    // of `done`, and on a refusal that call comes before start() returns, so the caller must be
    // ready for it.
    void start(const HttpExchange& exchange, HttpOutcome& outcome, Progress progress,
               std::function<void()> done) override {
        if (!isHttpUrl(exchange.url)) {
            outcome.fail(HttpOutcome::Failure::Refused,
                         "only http and https addresses are fetched");
            done();
            return;
        }
        auto flight = std::make_unique<Flight>();
        flight->exchange = &exchange;
        flight->outcome = &outcome;
        flight->progress = std::move(progress);
        flight->done = std::move(done);
        // A copy, since a form adds its own Content-Type line and the exchange is const.
        std::vector<std::string> lines = exchange.headers;
        if (!exchange.form.empty()) {
            flight->body = formBody(exchange);
            lines.push_back(std::string("Content-Type: multipart/form-data; boundary=") +
                            kBoundary);
        } else if (exchange.method != "GET") {
            // A GET sends no body even if the exchange has one, as in the libcurl transport.
            flight->body = exchange.body;
        }
        flight->headers = std::make_unique<FetchHeaderList>(lines);

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        // attr_init zeroed the array and at most its size less one is copied, so the method stays
        // terminated.
        std::strncpy(attr.requestMethod, exchange.method.c_str(), sizeof(attr.requestMethod) - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(exchange.totalTimeoutMs);
        attr.requestHeaders = flight->headers->data();
        if (!flight->body.empty()) {
            attr.requestData = flight->body.data();
            attr.requestDataSize = flight->body.size();
        }
        attr.onsuccess = finished;
        attr.onerror = finished;
        attr.onprogress = progressed;
        attr.userData = flight.get();
        // The fetch owns the Flight from here, and finished() reclaims it through userData. If the
        // call gives null, it is taken back below so that it is freed and `done` still runs.
        Flight* started = flight.release();
        if (emscripten_fetch(&attr, exchange.url.c_str()) == nullptr) {
            std::unique_ptr<Flight> owned(started);
            outcome.fail(HttpOutcome::Failure::NoAnswer, "the browser refused the request");
            owned->done();
        }
    }
};

}  // namespace

// One instance for all callers, made at the first call; it keeps no state between exchanges, as
// each has its own Flight.
std::shared_ptr<HttpTransport> defaultHttpTransport() {
    static const std::shared_ptr<HttpTransport> transport = std::make_shared<FetchTransport>();
    return transport;
}

}  // namespace engine
