#pragma once

#include <functional>
#include <memory>

#include "component/core/LifeCycle.h"
#include "component/http/QNHttpRequest.h"
#include "engine/base/Ref.h"
#include "engine/network/HttpTransport.h"

// The component library's HTTP client: requests go one at a time, in the order they were sent,
// on one worker thread; each response (and every progress report) is delivered on the GL
// thread. A response succeeds only when the transfer worked and the status is exactly 200.
// Every limit (time-outs, body size, certificates) travels with its request; the wire is the
// system's one engine::HttpTransport.
class QNHttpClient : public engine::Ref {
  public:
    // Returns false to keep the request from being sent.
    using SendFilter = std::function<bool(QNHttpRequest*, QNHttpClient*)>;
    // Returns false to drop the response instead of delivering it.
    using ResponseFilter = std::function<bool(QNHttpRequest*, QNHttpResponse*)>;

    static QNHttpClient* getInstance();
    // Drops the singleton's reference; the worker finishes the transfer at hand, drops what is
    // still queued and ends.
    static void destroyInstance();

    // Any thread. Takes one reference on the request until its response is delivered.
    void send(QNHttpRequest* request);

    void setSendFilter(SendFilter filter) { sendFilter_ = std::move(filter); }
    void setResponseFilter(ResponseFilter filter) { responseFilter_ = std::move(filter); }
    const ResponseFilter& getResponseFilter() const { return responseFilter_; }

    // The transport every later transfer uses (this build's own unless replaced); null
    // restores it.
    static void setTransport(std::shared_ptr<engine::HttpTransport> transport);
    // The exchange a request goes out as.
    static engine::HttpExchange exchangeOf(const QNHttpRequest& request);
    // Whether the worker thread is running (it ends some time after destroyInstance).
    static bool isWorkerRunning();

  private:
    QNHttpClient();
    ~QNHttpClient() override;

    SendFilter sendFilter_;
    ResponseFilter responseFilter_;
};

// Destroys the client singleton when the application exits.
class QNHttpClientComponent : public QN::LifeCycle {
  public:
    static QNHttpClientComponent* getInstance();
    void applicationWillExit() override;
};
