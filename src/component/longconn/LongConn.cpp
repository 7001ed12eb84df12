/*
 * Runs a long-lived pomelo connection: it connects, sends requests and notifies, and routes
 * answers and server pushes back to callers. A request passes from request through the executor to
 * send, which filters it, records it as pending and gives it to the client; onResponse,
 * onRequestTimeout or onDisconnected then takes it out and deliver ends its life. Client events
 * come in on the network thread, so connection flags, pending requests and observers are guarded
 * by one process-wide mutex, and results go out through the callbacker. Queued work holds a weak
 * handle to the connection, which may be destroyed first.
 */
#include "component/longconn/LongConn.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include <jansson.h>

#include "PomeloClient.h"
#include "component/longconn/LongConnFilters.h"
#include "component/utils/CommonUtils.h"
#include "component/utils/JsonUtils.h"
#include "engine/base/Log.h"

namespace {

// Atomic, so connections constructed on different threads still get distinct ids; the first one is
// 1.
std::atomic<long> gNextConnectionId{1};

// Guards every connect-completed flag, request-completed flag and pending map.
std::mutex& connMutex() {
    // Never freed, so a thread still running while the process ends can lock it. It is not
    // recursive: code holding it must not call isConnected, getServerPushObserver or anything else
    // that locks it again.
    static auto* mutex = new std::mutex();
    return *mutex;
}

// Routes the pomelo client's events to the connection that owns it.
std::map<pomelo::Client*, LongConn*>& innerConnMap() {
    // Read and changed only under connMutex. The client pointer is the key captured by network
    // callbacks; once the entry is erased, a late callback finds no connection and leaves it
    // alone.
    static auto* map = new std::map<pomelo::Client*, LongConn*>();
    return *map;
}

// Not owned: setting another connection does not delete the previous one, and a connection clears
// this pointer itself when it is destroyed.
LongConn* gSingleton = nullptr;

// Jansson body (as text) to a RapidJSON document; null when there is none or it does not parse.
rapidjson::Document* toDocument(const std::string* body) {
    // A missing body is no error here: null travels on, so the incoming filters have to accept a
    // null document. A document that is returned belongs to the caller.
    if (body == nullptr) {
        return nullptr;
    }
    auto* document = new rapidjson::Document();
    if (!JsonUtils::parseFromString(*document, *body)) {
        delete document;
        return nullptr;
    }
    return document;
}

// JSON_ENCODE_ANY lets a bare string or number through as well as objects and arrays. json_dumps
// returns a malloc'ed buffer, hence the free, or null on failure, which becomes an empty string.
std::string bodyText(json_t* body) {
    char* text = json_dumps(body, JSON_COMPACT | JSON_ENCODE_ANY);
    std::string result = text != nullptr ? text : "";
    std::free(text);
    return result;
}

}  // namespace

// Takes out the first match only and does not delete the filter; a filter added twice stays in the
// chain once. An unknown filter changes nothing.
void FilterChain::removeFilter(MessageFilter* filter) {
    auto it = std::find(filters_.begin(), filters_.end(), filter);
    if (it != filters_.end()) {
        filters_.erase(it);
    }
}

// Each filter gets what the one before it returned, and an empty chain returns the input as is,
// null included. Callers delete only the final document, so a filter that returns a different one
// must dispose of the one it was given.
rapidjson::Document* FilterChain::doFilter(TransType type, const std::string& route,
                                           rapidjson::Document* document) const {
    for (auto* filter : filters_) {
        document = filter->filter(type, route, document);
    }
    return document;
}

// The caller gets a plain owning pointer, and passing it to LongConn::request gives that ownership
// away.
LongConnRequest* LongConnRequest::create(const std::string& route, rapidjson::Document* document,
                                         LongConnCallback callback) {
    auto* request = new LongConnRequest();
    request->init(route, document, std::move(callback));
    return request;
}

// Takes ownership of the document. Calling it again frees the earlier document, unless the same
// pointer is passed in, which would otherwise be deleted and then kept.
void LongConnRequest::init(const std::string& newRoute, rapidjson::Document* newDocument,
                           LongConnCallback newCallback) {
    route = newRoute;
    if (document != newDocument) {
        delete document;
    }
    document = newDocument;
    callback = std::move(newCallback);
}

// Frees a document that was never sent; send clears the field once the filters have taken it over.
LongConnRequest::~LongConnRequest() {
    delete document;
}

LongConn::LongConn() : LongConn(new SyncCallbacker()) {}

// self_ is a shared cell holding this pointer. Queued lambdas keep weak references to the cell,
// and the destructor nulls it, so they can tell that the connection is gone either from a failed
// lock or from a null inside.
LongConn::LongConn(Callbacker* callbacker)
    : id_(gNextConnectionId++),
      callbacker_(callbacker != nullptr ? callbacker : new SyncCallbacker()),
      self_(std::make_shared<LongConn*>(this)) {}

LongConn::~LongConn() {
    // Comes first, while the connection is still registered, so that pending requests are answered
    // with 406 rather than silently deleted below.
    disconnect();
    {
        std::lock_guard<std::mutex> lock(connMutex());
        *self_ = nullptr;
        // Erased before the client is destroyed, because the client's address is the key and a
        // later client could be allocated at the same address.
        if (client_) {
            innerConnMap().erase(client_.get());
        }
    }
    // Must run without connMutex, since the network thread's handlers lock it and the join would
    // wait forever. A handler that looked up this connection before the erase may still be using
    // it, so the join also has to come before the members go away.
    client_.reset();  // joins the network thread
    // What is still pending here is deleted without its callback being called.
    for (auto& [id, request] : pending_) {
        delete request;
    }
    if (gSingleton == this) {
        gSingleton = nullptr;
    }
}

bool LongConn::isConnected() {
    std::lock_guard<std::mutex> lock(connMutex());
    return connected_;
}

// Starts one attempt and reports its result through completeConnect. When already connected it
// returns at once, and neither the callback nor the listener hears of the call.
void LongConn::connect(const HostPort& address, ConnectCallback callback) {
    {
        std::lock_guard<std::mutex> lock(connMutex());
        if (connected_) {
            return;
        }
        if (client_) {
            innerConnMap().erase(client_.get());
        }
    }
    // A client from an earlier attempt is stopped and joined before the next one starts.
    client_.reset();
    client_ = std::make_unique<pomelo::Client>();
    address_ = address;
    pomelo::Client* client = client_.get();
    {
        std::lock_guard<std::mutex> lock(connMutex());
        // Registered, and the flag reset, before the client starts: an event or result may arrive
        // on the network thread before connect returns.
        innerConnMap()[client] = this;
        connectCompleted_ = false;
    }
    // The handler captures the client rather than this and looks the owner up for each event, so
    // an event that comes after the entry was erased finds no connection.
    client->setEventHandler([client](const std::string& event, json_t* body) {
        LongConn* connection = nullptr;
        {
            std::lock_guard<std::mutex> lock(connMutex());
            auto it = innerConnMap().find(client);
            if (it != innerConnMap().end()) {
                connection = it->second;
            }
        }
        // Both events end the connection in the same way; onDisconnected ignores the second if
        // both arrive.
        if (event == "disconnect" || event == "timeout") {
            engine::log("lp fire on disconnnect event.");
            if (connection != nullptr) {
                connection->onDisconnected();
            }
            return;
        }
        if (event == "kick") {
            return;  // the server closes the connection next
        }
        if (connection == nullptr) {
            engine::log("%s",
                        "Can`t find LongConn ptr in INNER_CONN_MAP, skip this server push "
                        "message, may be a bug.");
            return;
        }
        // The text lives only for this call, which is enough because onPush parses it before
        // returning. An absent body is passed as null, not as an empty string.
        const std::string text = body != nullptr ? bodyText(body) : std::string();
        connection->onPush(event, body != nullptr ? &text : nullptr);
    });

    // The attempt's limit runs on the steady clock of the network thread, whatever the frames
    // do.
    const auto deadline = connectTimeoutMs_ > 0 ? std::chrono::steady_clock::now() +
                                                      std::chrono::milliseconds(connectTimeoutMs_)
                                                : pomelo::Client::kNoDeadline;
    const bool started = client->connect(
        address.host, address.port,
        [this, client, callback](bool ok) {
            {
                std::lock_guard<std::mutex> lock(connMutex());
                // Only the first result of an attempt counts; a repeated one would call the
                // listener and the callback again.
                if (connectCompleted_) {
                    return;
                }
                connectCompleted_ = true;
            }
            if (!ok) {
                engine::log("long connection: cannot connect: %s", client->lastError().c_str());
            }
            completeConnect(ok, callback);
        },
        deadline);
    // The attempt did not start, so the failure is reported from here, and the flag is set first
    // to shut out a late result from the client.
    if (!started) {
        {
            std::lock_guard<std::mutex> lock(connMutex());
            connectCompleted_ = true;
        }
        completeConnect(false, callback);
        return;
    }
}

// Updates connected_ at once but reports through the callbacker, so the state may have changed
// again by the time the listener runs. The listener is told before the attempt's own callback.
void LongConn::completeConnect(bool success, const ConnectCallback& callback) {
    {
        std::lock_guard<std::mutex> lock(connMutex());
        connected_ = success;
    }
    std::weak_ptr<LongConn*> self = self_;
    callbacker_->callback([self, success, callback] {
        auto alive = self.lock();
        LongConn* connection = alive ? *alive : nullptr;
        if (connection == nullptr) {
            return;
        }
        if (connection->listener_ != nullptr) {
            connection->listener_->onConnected(success, connection);
        }
        if (callback) {
            callback(success, connection);
        }
    });
}

// The last stop of a request: its callback runs, then the document and the request are deleted, so
// a callback must not keep or free either. The lambda captures no connection and can still run
// after the connection is gone. Callers must first have taken the request out of pending_, or it
// would be freed twice.
void LongConn::deliver(LongConnRequest* request, int status, const std::string& message,
                       rapidjson::Document* document) {
    callbacker_->callback([request, status, message, document] {
        if (request->callback) {
            request->callback(status, message, document);
        }
        delete document;
        delete request;
    });
}

// Takes ownership of the request in every case. Without a connection the answer is 406, still
// given through the callbacker.
void LongConn::request(LongConnRequest* request) {
    if (request == nullptr) {
        return;
    }
    request->connection = this;
    if (!isConnected()) {
        deliver(request, 406, "", nullptr);
        return;
    }
    const long requestId = nextRequestId_++;
    request->id = requestId;
    // The time-out counts from now on the steady clock, however long the request waits for
    // the GL thread to send it.
    const auto deadline = requestTimeoutMs_ > 0 ? std::chrono::steady_clock::now() +
                                                      std::chrono::milliseconds(requestTimeoutMs_)
                                                : pomelo::Client::kNoDeadline;
    std::weak_ptr<LongConn*> self = self_;
    // If the connection is destroyed before this runs, the request is deleted here without a
    // callback; it is not in pending_ yet, so nothing else would free it.
    executor_.run([self, requestId, request, deadline] {
        auto alive = self.lock();
        LongConn* connection = alive ? *alive : nullptr;
        if (connection == nullptr) {
            delete request;
            return;
        }
        // The deadline was fixed in request: with a limit of 15000 ms and 4 s spent waiting in the
        // executor, 11 s remain for the answer.
        connection->send(requestId, request, deadline);
    });
}

// A request with a callback expects an answer and is tracked as pending; one without goes out as a
// notify and is forgotten. The filters are told which of the two it is.
void LongConn::send(long requestId, LongConnRequest* request,
                    std::chrono::steady_clock::time_point deadline) {
    const bool isRequest = static_cast<bool>(request->callback);
    rapidjson::Document* document = outgoing_.doFilter(isRequest ? TRANS_REQUEST : TRANS_NOTIFY,
                                                       request->route, request->document);
    // The filters may have replaced or freed the original document, and the result is deleted
    // below; a pointer left here would be deleted again by the request's destructor.
    request->document = nullptr;
    const std::string text = document != nullptr ? JsonUtils::parseToString(*document) : "{}";
    delete document;
    // The filtered document is turned into text and parsed again because the client takes Jansson
    // values, not RapidJSON ones. JSON_DECODE_ANY also accepts a body that is a bare string or
    // number, as a filter may produce.
    json_t* body = json_loadb(text.data(), text.size(), JSON_DECODE_ANY, nullptr);
    pomelo::Client* client = client_.get();

    if (!isRequest) {
        const bool queued =
            client != nullptr && client->notify(request->route, body, [](int status) {
                if (status != 0) {
                    engine::log("%s", "fail to notify to server.");
                }
            });
        json_decref(body);
        (void)queued;  // a refused notify is dropped
        delete request;
        return;
    }

    // Pending before it goes out: the answer may arrive on the network thread at once.
    {
        std::lock_guard<std::mutex> lock(connMutex());
        pending_[requestId] = request;
    }
    // The callback captures the client and the request id, not pointers to the connection or the
    // request, since both may be gone when the answer comes. Looking them up again decides whether
    // there is still anyone to answer.
    const bool queued = client != nullptr &&
                        client->request(
                            request->route, body,
                            [client, requestId](int status, json_t* answer) {
                                LongConn* connection = nullptr;
                                {
                                    std::lock_guard<std::mutex> lock(connMutex());
                                    auto it = innerConnMap().find(client);
                                    if (it != innerConnMap().end()) {
                                        connection = it->second;
                                    }
                                }
                                if (connection == nullptr) {
                                    return;
                                }
                                if (status == pomelo::Client::kTimedOut) {
                                    connection->onRequestTimeout(requestId);
                                    return;
                                }
                                const std::string answerText =
                                    answer != nullptr ? bodyText(answer) : std::string();
                                connection->onResponse(requestId, status,
                                                       answer != nullptr ? &answerText : nullptr);
                            },
                            deadline);
    json_decref(body);
    if (!queued) {
        // After a refusal the request is looked up by id, because a disconnect may already have
        // taken and freed it. Only the path that removes it from pending_ under the lock may
        // deliver it.
        bool mine = false;
        {
            std::lock_guard<std::mutex> lock(connMutex());
            auto it = pending_.find(requestId);
            if (it != pending_.end() && !it->second->completed) {
                it->second->completed = true;
                pending_.erase(it);
                mine = true;
            }
        }
        if (mine) {
            deliver(request, 406, "", nullptr);
        }
    }
}

// Claims the request under the lock and delivers it after unlocking, so an answer racing with a
// time-out or a disconnect calls the callback only once.
void LongConn::onResponse(long requestId, int status, const std::string* body) {
    LongConnRequest* request = nullptr;
    {
        std::lock_guard<std::mutex> lock(connMutex());
        auto it = pending_.find(requestId);
        if (it == pending_.end() || it->second->completed) {
            return;  // timed out or disconnected already
        }
        request = it->second;
        request->completed = true;
        pending_.erase(it);
    }
    if (status == -1) {
        deliver(request, 406, "pomelo response state is -1!", nullptr);
        return;
    }
    if (body == nullptr) {
        deliver(request, 406, "response is null!", nullptr);
        return;
    }
    // The incoming filters run here, on the thread that brought the answer, before anything is
    // handed to the callbacker.
    rapidjson::Document* document =
        incoming_.doFilter(TRANS_RESPONSE, request->route, toDocument(body));
    // The result code comes from the body, not from the transport status. A body
    // {"__state":500,"__eInfo":"busy"} gives 500 and "busy"; with __state 200 the message stays
    // empty; a body that does not parse, or has no __state, gives 401.
    int code = 401;
    std::string message;
    if (document != nullptr) {
        code = JsonUtils::getInt(*document, "__state", 401);
    }
    if (code != 200 && document != nullptr) {
        message = JsonUtils::getString(*document, "__eInfo", "");
    }
    deliver(request, code, message, document);
}

// Answers with 403, which sets a time-out apart from the 406 of a lost or refused request. A
// request that was already answered is left alone.
void LongConn::onRequestTimeout(long requestId) {
    LongConnRequest* request = nullptr;
    {
        std::lock_guard<std::mutex> lock(connMutex());
        auto it = pending_.find(requestId);
        if (it == pending_.end() || it->second->completed) {
            return;
        }
        request = it->second;
        request->completed = true;
        pending_.erase(it);
    }
    deliver(request, 403, "", nullptr);
}

void LongConn::onDisconnected() {
    std::map<long, LongConnRequest*> lost;
    {
        std::lock_guard<std::mutex> lock(connMutex());
        // Lets only the first call through, whether it comes from a client event or from
        // disconnect, so the listener hears of each loss once.
        if (!connected_) {
            return;
        }
        connected_ = false;
        for (auto& [id, request] : pending_) {
            request->completed = true;
        }
        // Moved out so that delivery happens without the lock; a callback that runs inline and
        // sends a new request would otherwise lock the mutex a second time.
        lost.swap(pending_);
    }
    for (auto& [id, request] : lost) {
        deliver(request, 406, "", nullptr);
    }
    std::weak_ptr<LongConn*> self = self_;
    callbacker_->callback([self] {
        auto alive = self.lock();
        LongConn* connection = alive ? *alive : nullptr;
        if (connection != nullptr && connection->listener_ != nullptr) {
            connection->listener_->onDisconnected(connection);
        }
    });
}

// Stops the client without holding the lock, then calls onDisconnected itself in case stopping
// raised no event. The client object stays until the next connect or the destructor.
void LongConn::disconnect() {
    if (!isConnected()) {
        return;
    }
    if (client_) {
        client_->stop();
    }
    onDisconnected();
}

// Looks for an observer first, so a push nobody observes is neither parsed nor passed through the
// incoming filters.
void LongConn::onPush(const std::string& route, const std::string* body) {
    ServerPushObserver* observer = nullptr;
    {
        std::lock_guard<std::mutex> lock(connMutex());
        auto it = observers_.find(route);
        if (it != observers_.end()) {
            observer = it->second;
        }
    }
    if (observer == nullptr) {
        engine::log("Server push event [%s] is not observed, skip this server push message.",
                    route.c_str());
        return;
    }
    rapidjson::Document* document = incoming_.doFilter(TRANS_PUSH, route, toDocument(body));
    std::weak_ptr<LongConn*> self = self_;
    callbacker_->callback([self, route, document] {
        auto alive = self.lock();
        LongConn* connection = alive ? *alive : nullptr;
        if (connection != nullptr) {
            // The observer may have been removed meanwhile.
            if (auto* current = connection->getServerPushObserver(route)) {
                current->onServerPush(route, document);
            }
        }
        // Freed whether or not an observer was found, so an observer must copy whatever it wants
        // to keep.
        delete document;
    });
}

// Returns the observer it replaces, or null for a new route. Storing null makes the route count as
// unobserved.
ServerPushObserver* LongConn::putServerPushObserver(const std::string& route,
                                                    ServerPushObserver* observer) {
    std::lock_guard<std::mutex> lock(connMutex());
    ServerPushObserver*& slot = observers_[route];
    ServerPushObserver* previous = slot;
    slot = observer;
    return previous;
}

ServerPushObserver* LongConn::removeServerPushObserver(const std::string& route) {
    std::lock_guard<std::mutex> lock(connMutex());
    auto it = observers_.find(route);
    if (it == observers_.end()) {
        return nullptr;
    }
    ServerPushObserver* previous = it->second;
    observers_.erase(it);
    return previous;
}

ServerPushObserver* LongConn::getServerPushObserver(const std::string& route) {
    std::lock_guard<std::mutex> lock(connMutex());
    auto it = observers_.find(route);
    return it != observers_.end() ? it->second : nullptr;
}

// Results are handed over through a GLThreadCallbacker. Both limits are in milliseconds: 15 s for
// a request, 10 s for a connect attempt.
LongConn* LongConnFactory::createNormalLongConn() {
    auto* connection = new LongConn(new GLThreadCallbacker());
    connection->setRequestTimeout(15000);
    connection->setConnectTimeout(10000);
    return connection;
}

LongConn* LongConnFactory::createSecurityLongConn() {
    LongConn* connection = createNormalLongConn();
    auto* sequence = new PomeloSidFilter();
    // Shares the sequence object used by the outgoing chain, so what it learns from incoming
    // messages can reach the ones sent later; both must belong to the same connection.
    auto* sequenceInit = new PomeloSidInitFilter(sequence);
    auto* metaData = new MetaDataFilter();
    auto* decrypt = new PomeloDecryptFilter();
    auto* encrypt = new PomeloEncryptFilter();
    for (MessageFilter* filter : std::initializer_list<MessageFilter*>{
             sequence, sequenceInit, metaData, decrypt, encrypt}) {
        // The chains hold plain pointers, so each filter is also registered with the connection,
        // once, whichever chain it works in.
        connection->ownFilter(filter);
    }
    // Order matters: decrypt comes first on the way in so that sequenceInit sees its output, and
    // encrypt comes last on the way out so that it covers what sequence and metaData did to the
    // body.
    connection->getIncomingChain().addFilter(decrypt);
    connection->getIncomingChain().addFilter(sequenceInit);
    connection->getOutgoingChain().addFilter(sequence);
    connection->getOutgoingChain().addFilter(metaData);
    connection->getOutgoingChain().addFilter(encrypt);
    return connection;
}

void LongConnFactory::setSingleton(LongConn* connection) {
    gSingleton = connection;
}

LongConn* LongConnFactory::getSingleton() {
    return gSingleton;
}
