// The browser build's transport: the browser's own fetch through emscripten, started from the
// GL thread and answered there (the browser build has no worker thread).

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "component/http/QNHttpRequest.h"
#include "component/http/QNHttpTransport.h"
#include "engine/network/FetchHeaderList.h"
#include "engine/network/HttpClient.h"

namespace {

// The Content-Type header names this boundary and formBody writes it, with two more dashes in
// front, before each part, so both must use the same constant.
constexpr const char* kBoundary = "----bazaarium-form-7d2f9c41";

// UNKNOWN would become GET, but the client completes such requests without starting a transfer.
// Names must stay short enough for the fixed array that start copies them into.
const char* methodOf(QNHttpRequest::Type type) {
    switch (type) {
        case QNHttpRequest::Type::POST:
            return "POST";
        case QNHttpRequest::Type::PUT:
            return "PUT";
        case QNHttpRequest::Type::DELETE:
            return "DELETE";
        default:
            return "GET";
    }
}

// A multipart form in field order: a binary field goes as an in-memory file named "data".
std::string formBody(const QNHttpRequest& request) {
    // A text field "a" with value "1" gives the boundary line, the disposition line with name="a",
    // the text/html line, an empty line and "1". The boundary with two trailing dashes closes the
    // form, even one without fields.
    std::string body;
    for (const auto& [name, field] : request.getFormFields()) {
        body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" +
                name + "\"";
        body += field.first ? "; filename=\"data\"\r\nContent-Type: application/octet-stream"
                            : "\r\nContent-Type: text/html";
        body += "\r\n\r\n" + field.second + "\r\n";
    }
    body += std::string("--") + kBoundary + "--\r\n";
    return body;
}

// One transfer in flight: what fetch() reads until it answers, and whom to tell.
struct Flight {
    // Not owned: the client keeps the response until done has run.
    QNHttpResponse* response = nullptr;
    QNHttpTransport::Progress progress;
    std::function<void(bool)> done;
    // The request points into this string and into headers, so neither may change before the
    // answer.
    std::string body;
    std::unique_ptr<engine::FetchHeaderList> headers;
};

// Serves success and error alike, and takes the Flight back from userData to free it on return. A
// status such as 404 still counts as transferred; only status 0 means that no answer came.
void finished(emscripten_fetch_t* fetch) {
    std::unique_ptr<Flight> flight(static_cast<Flight*>(fetch->userData));
    QNHttpResponse& response = *flight->response;
    const bool transferred = fetch->status != 0;
    if (transferred) {
        response.setResponseCode(fetch->status);
        response.getResponseData().assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
        // The buffer has one byte beyond the reported length, and resize cuts it off again.
        std::string headers(length + 1, '\0');
        emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
        headers.resize(length);
        // The browser's header text has no status line, so one is put in front, as in "HTTP/1.1
        // 200", to resemble what libcurl delivers.
        response.getResponseHeader() =
            "HTTP/1.1 " + std::to_string(fetch->status) + "\r\n" + headers;
    } else {
        response.setErrorBuffer(fetch->statusText[0] != '\0' ? fetch->statusText
                                                             : "no answer from the server");
    }
    // Closing frees the data and the status text, so it comes after they are copied. done comes
    // last because it queues the response's delivery and starts the next transfer.
    emscripten_fetch_close(fetch);
    flight->done(transferred);
}

// Only borrows the Flight, which finished still needs. The total is 0 while the size is unknown.
void progressed(emscripten_fetch_t* fetch) {
    auto* flight = static_cast<Flight*>(fetch->userData);
    if (flight->progress) {
        flight->progress(static_cast<double>(fetch->totalBytes),
                         static_cast<double>(fetch->dataOffset + fetch->numBytes));
    }
}

}  // namespace

class FetchHttpTransport : public QNHttpTransport {
  public:
    bool perform(const QNHttpRequest&, QNHttpResponse& response, const Limits&,
                 const Progress&) override {
        // Blocking transfers would stop the page: the client starts them instead.
        response.setErrorBuffer("the browser's transfers do not block");
        return false;
    }

    // Returns once the browser has the request; done then runs from finished. When the request is
    // refused, done(false) runs before start returns, so the client still moves on to the next
    // one.
    void start(const QNHttpRequest& request, QNHttpResponse& response, const Limits& limits,
               const Progress& progress, std::function<void(bool)> done) override {
        const std::string& url = request.getUrl();
        if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
            response.setErrorBuffer("only http and https addresses are fetched");
            done(false);
            return;
        }
        auto flight = std::make_unique<Flight>();
        flight->response = &response;
        flight->progress = progress;
        flight->done = std::move(done);
        // A copy, because a form adds its own Content-Type line.
        std::vector<std::string> lines = request.getHeaders();
        const bool form = request.getRequestType() == QNHttpRequest::Type::POST &&
                          !request.getFormFields().empty();
        if (form) {
            flight->body = formBody(request);
            lines.push_back(std::string("Content-Type: multipart/form-data; boundary=") +
                            kBoundary);
        } else if (request.getRequestType() == QNHttpRequest::Type::POST ||
                   request.getRequestType() == QNHttpRequest::Type::PUT) {
            flight->body = request.getRequestData();
        }
        flight->headers = std::make_unique<engine::FetchHeaderList>(lines);

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, methodOf(request.getRequestType()));
        // Without this flag finished would not find the whole body in fetch->data.
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        // The browser has one time-out for the whole exchange: both limits together.
        attr.timeoutMSecs = static_cast<unsigned long>(limits.connectTimeoutSeconds +
                                                       limits.transferTimeoutSeconds) *
                            1000u;
        attr.requestHeaders = flight->headers->data();
        if (!flight->body.empty()) {
            attr.requestData = flight->body.data();
            attr.requestDataSize = flight->body.size();
        }
        attr.onsuccess = finished;
        attr.onerror = finished;
        attr.onprogress = progressed;
        attr.userData = flight.get();
        // From here the callbacks own the Flight through userData. If the call returns null none
        // of them will run, so the branch below takes it back.
        Flight* started = flight.release();
        if (emscripten_fetch(&attr, url.c_str()) == nullptr) {
            std::unique_ptr<Flight> owned(started);
            response.setErrorBuffer("the browser refused the request");
            owned->done(false);
        }
    }
};

std::shared_ptr<QNHttpTransport> makeDefaultHttpTransport() {
    return std::make_shared<FetchHttpTransport>();
}
