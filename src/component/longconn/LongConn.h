#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "component/core/Executors.h"

namespace pomelo {
class Client;
}

// What a message filter is looking at.
enum TransType { TRANS_REQUEST = 0, TRANS_RESPONSE = 1, TRANS_NOTIFY = 2, TRANS_PUSH = 3 };

// Looks at, and may replace, one message body. A filter that returns another document frees the
// one it was given; null means "no body".
class MessageFilter {
  public:
    virtual ~MessageFilter() = default;
    virtual rapidjson::Document* filter(TransType type, const std::string& route,
                                        rapidjson::Document* document) = 0;
};

// An ordered list of filters (not owned).
class FilterChain {
  public:
    void addFilter(MessageFilter* filter) { filters_.push_back(filter); }
    void removeFilter(MessageFilter* filter);
    std::vector<MessageFilter*> getFilters() const { return filters_; }
    rapidjson::Document* doFilter(TransType type, const std::string& route,
                                  rapidjson::Document* document) const;

  private:
    std::vector<MessageFilter*> filters_;
};

class LongConn;

// Anything with a connection state.
class NetworkSession {
  public:
    virtual ~NetworkSession() = default;
    virtual bool isConnected() = 0;
};

// (status, message, body or null). The body is freed after the call.
using LongConnCallback = std::function<void(int, const std::string&, rapidjson::Document*)>;

// One request (with a callback) or notify (without) on a long connection.
class LongConnRequest {
  public:
    static LongConnRequest* create(const std::string& route, rapidjson::Document* document,
                                   LongConnCallback callback);
    ~LongConnRequest();
    // Takes ownership of the document.
    void init(const std::string& route, rapidjson::Document* document, LongConnCallback callback);

    std::string route;
    rapidjson::Document* document = nullptr;
    LongConnCallback callback;
    long id = 0;
    bool completed = false;
    LongConn* connection = nullptr;
};

class LongConnectionListener {
  public:
    virtual ~LongConnectionListener() = default;
    virtual void onConnected(bool connected, LongConn* connection) = 0;
    virtual void onDisconnected(LongConn* connection) = 0;
};

class ServerPushObserver {
  public:
    virtual ~ServerPushObserver() = default;
    // The body is freed after the call.
    virtual void onServerPush(const std::string& route, rapidjson::Document* document) = 0;
};

// A dotted IPv4 address (no name lookup) and a port.
struct HostPort {
    std::string host;
    int port = 0;
};

// A persistent connection to a pomelo game server: requests with ids and time-outs, notifies,
// server pushes for observers, and filter chains over every body. Results are delivered only
// through the connection's callbacker (the GL thread for the factory's connections).
class LongConn : public NetworkSession {
  public:
    using ConnectCallback = std::function<void(bool, NetworkSession*)>;

    LongConn();                                 // delivers on the network thread (SyncCallbacker)
    explicit LongConn(Callbacker* callbacker);  // takes ownership
    ~LongConn() override;
    LongConn(const LongConn&) = delete;
    LongConn& operator=(const LongConn&) = delete;

    void connect(const HostPort& address, ConnectCallback callback);
    // Takes ownership of the request.
    void request(LongConnRequest* request);
    void disconnect();
    bool isConnected() override;

    // Both return the observer that was there before (null when none); observers are not owned.
    ServerPushObserver* putServerPushObserver(const std::string& route,
                                              ServerPushObserver* observer);
    ServerPushObserver* removeServerPushObserver(const std::string& route);
    ServerPushObserver* getServerPushObserver(const std::string& route);

    void setListener(LongConnectionListener* listener) { listener_ = listener; }
    // Filters added here are owned by the connection and freed with it.
    FilterChain& getIncomingChain() { return incoming_; }
    FilterChain& getOutgoingChain() { return outgoing_; }
    void ownFilter(MessageFilter* filter) { ownedFilters_.emplace_back(filter); }

    void setRequestTimeout(long milliseconds) { requestTimeoutMs_ = milliseconds; }
    void setConnectTimeout(long milliseconds) { connectTimeoutMs_ = milliseconds; }
    long getRequestTimeout() const { return requestTimeoutMs_; }
    long getConnectTimeout() const { return connectTimeoutMs_; }
    long getId() const { return id_; }
    const HostPort& getAddress() const { return address_; }

  private:
    void completeConnect(bool success, const ConnectCallback& callback);
    void send(long requestId, LongConnRequest* request,
              std::chrono::steady_clock::time_point deadline);
    void onResponse(long requestId, int status, const std::string* body);
    void onRequestTimeout(long requestId);
    void onDisconnected();
    void onPush(const std::string& route, const std::string* body);
    void deliver(LongConnRequest* request, int status, const std::string& message,
                 rapidjson::Document* document);

    long id_;
    std::unique_ptr<pomelo::Client> client_;
    bool connected_ = false;
    bool connectCompleted_ = false;
    std::unique_ptr<Callbacker> callbacker_;
    SingleThreadExecutor executor_;
    FilterChain incoming_;
    FilterChain outgoing_;
    std::vector<std::unique_ptr<MessageFilter>> ownedFilters_;
    std::map<long, LongConnRequest*> pending_;
    long nextRequestId_ = 0;
    std::map<std::string, ServerPushObserver*> observers_;
    LongConnectionListener* listener_ = nullptr;
    long requestTimeoutMs_ = 15000;
    long connectTimeoutMs_ = 10000;
    HostPort address_;
    // Tasks queued for later check it before touching the connection.
    std::shared_ptr<LongConn*> self_;
};

class LongConnFactory {
  public:
    // GL-thread delivery, 15 s requests, 10 s connect, no filters.
    static LongConn* createNormalLongConn();
    // A normal connection whose bodies travel in the enciphered envelope, with the sequence and
    // the client's metadata in every outgoing message.
    static LongConn* createSecurityLongConn();
    static void setSingleton(LongConn* connection);
    static LongConn* getSingleton();
};

class LongConnBalancer {
  public:
    // Asks the dispatcher for a connector, then connects a new secure connection to it. The
    // callback gets (true, the new connection) or (false, null).
    static void connectByDispatcher(const HostPort& dispatcher, LongConnectionListener* listener,
                                    LongConn::ConnectCallback callback);
};
