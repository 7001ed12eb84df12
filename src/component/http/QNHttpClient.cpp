#include "component/http/QNHttpClient.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/base/Director.h"
#include "engine/base/FileOps.h"
#if !defined(__EMSCRIPTEN__)
#include "engine/network/CurlSetup.h"
#endif

namespace {

void performOnGLThread(std::function<void()> function) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        std::move(function));
}

// Shared by the client and its worker for the life of the process (never destroyed: the worker
// is not joined and may still be finishing a transfer while the process ends).
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QNHttpRequest*> queue;  // each holds the reference taken by send
    bool quit = false;
    bool workerRunning = false;
    std::shared_ptr<engine::HttpTransport> transport;
};

Shared& shared() {
    static Shared* state = new Shared();
    return *state;
}

QNHttpClient* gInstance = nullptr;  // GL thread only

void deliver(QNHttpResponse* response) {
    QNHttpRequest* request = response->getHttpRequest();
    QNHttpClient* client = gInstance;
    if (client != nullptr && request->hasResponseReceiver()) {
        const auto& filter = client->getResponseFilter();
        if (!filter || filter(request, response)) {
            if (request->getResponseCallback()) {
                request->getResponseCallback()(client, response);
            } else {
                (request->getTarget()->*request->getSelector())(client, response);
            }
        }
    }
    response->release();
}

engine::HttpTransport::Progress progressOf(QNHttpRequest* request) {
    if (request->getProgressTarget() == nullptr || request->getProgressSelector() == nullptr) {
        return {};
    }
    // The request outlives every report: its delivery is queued after them.
    return [request](std::uint64_t total, std::uint64_t received) {
        performOnGLThread([request, total, received] {
            (request->getProgressTarget()->*request->getProgressSelector())(
                static_cast<double>(total), static_cast<double>(received));
        });
    };
}

// Hands the response to the GL thread. Without a receiver nothing is called; the response is
// still dropped on the GL thread, where every reference count changes.
void deliverLater(QNHttpResponse* response) {
    performOnGLThread([response] { deliver(response); });
}

// Moves what came back into the response and hands it on: success only for a 200.
void complete(QNHttpResponse* response, engine::HttpOutcome& outcome) {
    if (outcome.status != 0) {
        response->setResponseCode(outcome.status);
    }
    response->getResponseData() = std::move(outcome.body);
    response->getResponseHeader() = std::move(outcome.headerBlock);
    response->setErrorBuffer(outcome.error);
    response->setFailure(outcome.failure);
    response->setBodyBytes(outcome.bodyBytes);
    response->setSucceed(outcome.answered() && outcome.status == 200);
    const std::string& file = response->getHttpRequest()->getResponseFile();
    if (!response->isSucceed() && !file.empty()) {
        // What came instead of the body the caller asked for is no body of its.
        engine::FileOps::system().remove(file);
    }
    deliverLater(response);
}

// The next queued request and the transport for it, or false when the queue is empty (the
// worker's turn ends) or the client quit (the queue is dropped on the GL thread).
bool takeNext(QNHttpRequest*& request, std::shared_ptr<engine::HttpTransport>& transport) {
    Shared& state = shared();
    std::deque<QNHttpRequest*> dropped;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.quit && !state.queue.empty()) {
            request = state.queue.front();
            state.queue.pop_front();
            if (!state.transport) {
                state.transport = engine::defaultHttpTransport();
            }
            transport = state.transport;
            return true;
        }
        dropped.swap(state.queue);
        state.workerRunning = false;
    }
    if (!dropped.empty()) {
        performOnGLThread([dropped] {
            for (auto* r : dropped) {
                r->release();
            }
        });
    }
    return false;
}

#if defined(__EMSCRIPTEN__)
// The browser build has no worker thread: the transfers run from the GL thread, one at a time,
// each started when the one before it ended.
void startNextTransfer() {
    QNHttpRequest* request = nullptr;
    std::shared_ptr<engine::HttpTransport> transport;
    if (!takeNext(request, transport)) {
        return;
    }
    auto* response = new QNHttpResponse(request, true);
    if (request->getRequestType() == QNHttpRequest::Type::UNKNOWN) {
        response->setSucceed(true);  // nothing to send
        deliverLater(response);
        performOnGLThread(startNextTransfer);
        return;
    }
    struct Flight {
        engine::HttpExchange exchange;
        engine::HttpOutcome outcome;
    };
    auto flight = std::make_shared<Flight>();
    flight->exchange = QNHttpClient::exchangeOf(*request);
    transport->start(flight->exchange, flight->outcome, progressOf(request),
                     [response, transport, flight] {
                         complete(response, flight->outcome);
                         startNextTransfer();
                     });
}

void startTransfers() {
    performOnGLThread(startNextTransfer);
}
#else
void transfer(QNHttpRequest* request, const std::shared_ptr<engine::HttpTransport>& transport) {
    // The response adopts the reference that send took on the request.
    auto* response = new QNHttpResponse(request, true);
    if (request->getRequestType() == QNHttpRequest::Type::UNKNOWN) {
        response->setSucceed(true);  // nothing to send
        deliverLater(response);
        return;
    }
    engine::HttpOutcome outcome;
    transport->perform(QNHttpClient::exchangeOf(*request), outcome, progressOf(request), {});
    complete(response, outcome);
}

void workerLoop() {
    Shared& state = shared();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(state.mutex);
            state.wake.wait(lock, [&] { return state.quit || !state.queue.empty(); });
        }
        QNHttpRequest* request = nullptr;
        std::shared_ptr<engine::HttpTransport> transport;
        if (!takeNext(request, transport)) {
            return;
        }
        transfer(request, transport);
    }
}

void startTransfers() {
    engine::curlsetup::prepareTransferThreads();
    std::thread(workerLoop).detach();
}
#endif

}  // namespace

QNHttpClient* QNHttpClient::getInstance() {
    if (gInstance == nullptr) {
        gInstance = new QNHttpClient();
    }
    return gInstance;
}

QNHttpClient::QNHttpClient() = default;

void QNHttpClient::destroyInstance() {
    if (gInstance != nullptr) {
        QNHttpClient* client = gInstance;
        gInstance = nullptr;
        client->release();
    }
}

QNHttpClient::~QNHttpClient() {
    if (gInstance == this) {
        gInstance = nullptr;
    }
    Shared& state = shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.workerRunning) {
        state.quit = true;
        state.wake.notify_all();
    }
}

void QNHttpClient::send(QNHttpRequest* request) {
    if (request == nullptr) {
        return;
    }
    if (sendFilter_ && !sendFilter_(request, this)) {
        return;
    }
    // The worker hands results to the director's scheduler: it must exist first.
    engine::Director::getInstance();
    request->retain();
    Shared& state = shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.quit = false;
    if (!state.workerRunning) {
        state.workerRunning = true;
        startTransfers();
    }
    state.queue.push_back(request);
    state.wake.notify_one();
}

engine::HttpExchange QNHttpClient::exchangeOf(const QNHttpRequest& request) {
    engine::HttpExchange exchange;
    exchange.url = request.getUrl();
    exchange.headers = request.getHeaders();
    switch (request.getRequestType()) {
        case QNHttpRequest::Type::POST:
            exchange.method = "POST";
            for (const auto& [name, field] : request.getFormFields()) {
                exchange.form.push_back({name, field.second, field.first});
            }
            exchange.body = request.getRequestData();
            exchange.followRedirects = false;
            break;
        case QNHttpRequest::Type::PUT:
            exchange.method = "PUT";
            exchange.body = request.getRequestData();
            exchange.followRedirects = false;
            break;
        case QNHttpRequest::Type::DELETE:
            exchange.method = "DELETE";
            break;
        default:
            exchange.method = "GET";
            break;
    }
    exchange.connectTimeoutMs = request.getConnectTimeout() * 1000L;
    exchange.totalTimeoutMs = request.getTransferTimeout() * 1000L;
    exchange.stallSeconds = request.getStallTimeout();
    exchange.maxBodyBytes = request.getMaxBodyBytes();
    exchange.caFile = request.getCaFile();
    exchange.bodyFile = request.getResponseFile();
    return exchange;
}

void QNHttpClient::setTransport(std::shared_ptr<engine::HttpTransport> transport) {
    Shared& state = shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.transport = std::move(transport);
}

bool QNHttpClient::isWorkerRunning() {
    Shared& state = shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.workerRunning;
}

QNHttpClientComponent* QNHttpClientComponent::getInstance() {
    static auto* instance = new QNHttpClientComponent();
    return instance;
}

void QNHttpClientComponent::applicationWillExit() {
    QNHttpClient::destroyInstance();
}
