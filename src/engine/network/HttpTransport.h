#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The one wire under every HTTP client of the system: libcurl on the desktop and Android
// (CurlTransport.cpp, blocking, on a worker thread), the browser's fetch in the browser build
// (FetchTransport.cpp, started and answered on the main thread). The clients above it
// (engine::HttpClient, the component library's QNHttpClient) keep their own queues and their
// own idea of success; the transport only carries one exchange with the limits it is given.
namespace engine {

// One part of a multipart/form-data body. A binary part goes as a file named "data" of type
// application/octet-stream, any other part is typed text/html.
struct HttpFormPart {
    std::string name;
    std::string bytes;
    bool binary = false;
};

// One exchange as the wire sees it. Every limit travels with the exchange: nothing is set on a
// shared client.
struct HttpExchange {
    static constexpr int kMaxRedirects = 5;

    std::string method = "GET";        // GET, POST, PUT, DELETE, ...
    std::string url;                   // http:// or https:// only
    std::vector<std::string> headers;  // whole lines, "Name: value"
    std::string body;                  // sent by anything but GET (when not empty or not GET)
    std::vector<HttpFormPart> form;    // when not empty: a multipart form instead of `body`
    bool followRedirects = true;       // at most kMaxRedirects, to http and https only

    // Milliseconds; 0 leaves that limit out.
    long connectTimeoutMs = 0;  // until the connection stands
    long totalTimeoutMs = 0;    // the whole exchange, connection included
    // A stall: the exchange fails when fewer than stallBytesPerSecond bytes a second moved for
    // stallSeconds seconds in a row (a slow but steady download goes on). 0: no stall limit.
    long stallSeconds = 0;
    long stallBytesPerSecond = 1;

    // The most body bytes taken; a longer answer (announced or arriving) stops the exchange.
    std::uint64_t maxBodyBytes = 64ull << 20;
    // When set, the body goes to this file as it arrives instead of into memory (the file is
    // created or truncated, and removed again on any failure; making it durable is the
    // caller's choice).
    std::string bodyFile;
    // The trusted certificates for this exchange; empty: the system's store.
    std::string caFile;
    // Ask for a compressed answer (the body arrives decompressed).
    bool acceptEncoding = false;
};

// What came back.
struct HttpOutcome {
    enum class Failure {
        None,              // an answer arrived (any status)
        NoAnswer,          // no connection, or the stream broke
        TimedOut,          // a time-out or a stall
        TooLarge,          // the body passed maxBodyBytes
        TooManyRedirects,  // more than kMaxRedirects
        Refused,           // not an http or https address, or a redirect elsewhere
        DiskFull,          // the body file could not be written: no space left
        WriteFailed,       // the body file could not be created or written otherwise
        Cancelled,         // the client stopped the exchange
    };

    long status = 0;  // of the final answer; 0 when none arrived
    // The final answer's header block as it came ("HTTP/1.1 200 OK\r\nName: value\r\n...") and
    // its header lines split into names and values, in order.
    std::string headerBlock;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;             // empty when the body went to a file
    std::uint64_t bodyBytes = 0;  // how many body bytes arrived
    Failure failure = Failure::None;
    std::string error;  // why it failed; empty when an answer arrived

    bool answered() const { return failure == Failure::None; }
    void fail(Failure why, std::string text) {
        failure = why;
        error = std::move(text);
    }
    // Takes one header line as the wire delivers it ("Name: value\r\n"); a status line starts
    // over, since the headers of a redirect or a 100 Continue are not the final answer's.
    void readHeaderLine(const std::string& line);
};

// Splits a header line "Name: value" into its trimmed name and value; false without a colon.
bool splitHeaderLine(const std::string& line, std::string& name, std::string& value);

class HttpTransport {
  public:
    // (total, received) body bytes while the exchange runs; total is 0 while unknown.
    using Progress = std::function<void(std::uint64_t total, std::uint64_t received)>;
    // Asked now and then while an exchange runs; true stops it (Failure::Cancelled).
    using Cancelled = std::function<bool()>;

    virtual ~HttpTransport() = default;

    // Whether perform() works on this platform (a worker thread waits in it). The browser's
    // transport does not block: use start().
    virtual bool blocks() const = 0;
    // Carries the exchange to its end and fills the outcome. Either callback may be empty.
    virtual void perform(const HttpExchange& exchange, HttpOutcome& outcome,
                         const Progress& progress, const Cancelled& cancelled) = 0;
    // Starts the exchange and returns; `done` runs on the main thread once the outcome is
    // filled. Exchange and outcome must live until then. The default performs at once.
    virtual void start(const HttpExchange& exchange, HttpOutcome& outcome, Progress progress,
                       std::function<void()> done) {
        perform(exchange, outcome, progress, {});
        done();
    }
};

// This build's transport (one instance shared by every client; it holds no state of a
// transfer).
std::shared_ptr<HttpTransport> defaultHttpTransport();

// Whether the address is http:// or https:// (case-insensitive scheme).
bool isHttpUrl(const std::string& url);

}  // namespace engine
