#pragma once

#include <mutex>

#include "component/longconn/LongConn.h"

// Outgoing: once a sequence is known, every message carries "__s", the sequence increased by 1.
class PomeloSidFilter : public MessageFilter {
  public:
    rapidjson::Document* filter(TransType type, const std::string& route,
                                rapidjson::Document* document) override;
    void setSequence(int sequence);
    bool isKnown() const;

  private:
    mutable std::mutex mutex_;  // set on the network thread, read on the GL thread
    int sequence_ = 0;
    bool known_ = false;
};

// Incoming: the login answers ("connector.auth.login", "connector.auth.relogin") start the
// bound sequence filter at their "seq".
class PomeloSidInitFilter : public MessageFilter {
  public:
    explicit PomeloSidInitFilter(PomeloSidFilter* sequence) : sequence_(sequence) {}
    rapidjson::Document* filter(TransType type, const std::string& route,
                                rapidjson::Document* document) override;

  private:
    PomeloSidFilter* sequence_;
};

// Outgoing: "__pv" (1), "__cv" (the local version "app.res.build") and "__ct" (seconds).
class MetaDataFilter : public MessageFilter {
  public:
    rapidjson::Document* filter(TransType type, const std::string& route,
                                rapidjson::Document* document) override;
};

// Outgoing: the whole message becomes {"v":1,"d": Base64 of its AES-128-CBC encipherment}.
class PomeloEncryptFilter : public MessageFilter {
  public:
    rapidjson::Document* filter(TransType type, const std::string& route,
                                rapidjson::Document* document) override;
};

// Incoming: unwraps the envelope; null when it cannot be read.
class PomeloDecryptFilter : public MessageFilter {
  public:
    rapidjson::Document* filter(TransType type, const std::string& route,
                                rapidjson::Document* document) override;
};
