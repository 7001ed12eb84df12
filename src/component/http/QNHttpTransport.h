#pragma once

#include <functional>

class QNHttpRequest;
class QNHttpResponse;

// What carries one request over the wire for QNHttpClient's worker. The desktop and Android
// builds use libcurl (CurlHttpTransport); a platform without it puts its own here.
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
};

// libcurl's easy interface.
class CurlHttpTransport : public QNHttpTransport {
  public:
    bool perform(const QNHttpRequest& request, QNHttpResponse& response, const Limits& limits,
                 const Progress& progress) override;
};
