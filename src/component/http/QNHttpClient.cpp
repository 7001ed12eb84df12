#include "component/http/QNHttpClient.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/base/Director.h"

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
    std::shared_ptr<QNHttpTransport> transport;
    std::atomic<int> connectTimeout{5};
    std::atomic<int> transferTimeout{5};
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

QNHttpTransport::Limits currentLimits() {
    QNHttpTransport::Limits limits;
    limits.connectTimeoutSeconds = shared().connectTimeout.load();
    limits.transferTimeoutSeconds = shared().transferTimeout.load();
    return limits;
}

QNHttpTransport::Progress progressOf(QNHttpRequest* request) {
    if (request->getProgressTarget() == nullptr || request->getProgressSelector() == nullptr) {
        return {};
    }
    // The request outlives every report: its delivery is queued after them.
    return [request](double total, double received) {
        performOnGLThread([request, total, received] {
            (request->getProgressTarget()->*request->getProgressSelector())(total, received);
        });
    };
}

// Hands the response to the GL thread. Without a receiver nothing is called; the response is
// still dropped on the GL thread, where every reference count changes.
void deliverLater(QNHttpResponse* response) {
    performOnGLThread([response] { deliver(response); });
}

void complete(QNHttpResponse* response, bool transferred) {
    response->setSucceed(transferred && response->getResponseCode() == 200);
    deliverLater(response);
}

// The next queued request and the transport for it, or false when the queue is empty (the
// worker's turn ends) or the client quit (the queue is dropped on the GL thread).
bool takeNext(QNHttpRequest*& request, std::shared_ptr<QNHttpTransport>& transport) {
    Shared& state = shared();
    std::deque<QNHttpRequest*> dropped;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.quit && !state.queue.empty()) {
            request = state.queue.front();
            state.queue.pop_front();
            if (!state.transport) {
                state.transport = makeDefaultHttpTransport();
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
    std::shared_ptr<QNHttpTransport> transport;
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
    transport->start(*request, *response, currentLimits(), progressOf(request),
                     [response, transport](bool transferred) {
                         complete(response, transferred);
                         startNextTransfer();
                     });
}

void startTransfers() {
    performOnGLThread(startNextTransfer);
}
#else
void transfer(QNHttpRequest* request, const std::shared_ptr<QNHttpTransport>& transport) {
    // The response adopts the reference that send took on the request.
    auto* response = new QNHttpResponse(request, true);
    if (request->getRequestType() == QNHttpRequest::Type::UNKNOWN) {
        response->setSucceed(true);  // nothing to send
        deliverLater(response);
        return;
    }
    complete(response,
             transport->perform(*request, *response, currentLimits(), progressOf(request)));
}

void workerLoop() {
    Shared& state = shared();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(state.mutex);
            state.wake.wait(lock, [&] { return state.quit || !state.queue.empty(); });
        }
        QNHttpRequest* request = nullptr;
        std::shared_ptr<QNHttpTransport> transport;
        if (!takeNext(request, transport)) {
            return;
        }
        transfer(request, transport);
    }
}

void startTransfers() {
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

QNHttpClient::QNHttpClient() {
    shared().connectTimeout = 5;
    shared().transferTimeout = 5;
}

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

void QNHttpClient::setTimeoutForConnect(int seconds) {
    shared().connectTimeout = seconds;
}

int QNHttpClient::getTimeoutForConnect() const {
    return shared().connectTimeout;
}

void QNHttpClient::setTimeoutForRead(int seconds) {
    shared().transferTimeout = seconds;
}

int QNHttpClient::getTimeoutForRead() const {
    return shared().transferTimeout;
}

void QNHttpClient::setTransport(std::shared_ptr<QNHttpTransport> transport) {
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
