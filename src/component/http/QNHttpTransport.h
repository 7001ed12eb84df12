#pragma once

#include <functional>
#include <memory>

class QNHttpRequest;
class QNHttpResponse;

// What carries one request over the wire for QNHttpClient's worker. The desktop and Android
// builds use libcurl (CurlHttpTransport), the browser build its fetch (FetchHttpTransport); tests
// put their own here.
class QNHttpTransport {
  public:
    struct Limits {
        int connectTimeoutSeconds = 5;
        int transferTimeoutSeconds = 5;
    };
    // (total, received) byte counts of the download while it runs.
    using Progress = std::function<void(double total, double received)>;

    virtual ~QNHttpTransport() = default;
    // Performs the request and fills the response's code, body, header block and error text.
    // True when the transfer itself went through (any status code); the client then decides
    // success. `progress` is empty when nobody listens.
    virtual bool perform(const QNHttpRequest& request, QNHttpResponse& response,
                         const Limits& limits, const Progress& progress) = 0;
    // The same without blocking, for a platform whose transfers run on the GL thread (the
    // browser, which has no worker thread): `done` is called, on the GL thread, once the transfer
    // ended; request and response live until then. The default performs at once.
    virtual void start(const QNHttpRequest& request, QNHttpResponse& response, const Limits& limits,
                       const Progress& progress, std::function<void(bool transferred)> done) {
        done(perform(request, response, limits, progress));
    }
};

// The transport of this build: libcurl on the desktop and Android, the browser's fetch in the
// browser build.
std::shared_ptr<QNHttpTransport> makeDefaultHttpTransport();

// libcurl's easy interface.
class CurlHttpTransport : public QNHttpTransport {
  public:
    bool perform(const QNHttpRequest& request, QNHttpResponse& response, const Limits& limits,
                 const Progress& progress) override;
};
