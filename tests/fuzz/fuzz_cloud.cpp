// What the cloud save client makes of the service's answers. The first byte's low three bits
// pick the call (account, upload, download, the previous download, state, link code, redeem,
// unlink), the next three the answer's status (200, 201, 401, 403, 404, 409, 429, 500); the rest
// is the answer's body, delivered through the HTTP client's own path by a transport that answers
// at once. Whatever the bytes, each call answers exactly once, a 200 that is read is Ok, one that
// is not is Refused, and what an Ok answer hands on is whole: valid credentials, a version above
// 0, an eight-character link code, save bytes whose SHA-256 is the one the answer names.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "component/cloud/CloudClient.h"
#include "component/http/QNHttpClient.h"
#include "engine/base/Director.h"
#include "engine/base/Json.h"

namespace {

class AnswerTransport : public engine::HttpTransport {
  public:
    bool blocks() const override { return true; }
    void perform(const engine::HttpExchange&, engine::HttpOutcome& outcome, const Progress&,
                 const Cancelled&) override {
        std::lock_guard<std::mutex> lock(mutex);
        outcome.status = status;
        outcome.body = body;
        outcome.bodyBytes = body.size();
    }
    std::mutex mutex;
    long status = 200;
    std::string body;
};

std::shared_ptr<AnswerTransport> transport() {
    static const auto instance = [] {
        fuzzsupport::quiet();
        auto made = std::make_shared<AnswerTransport>();
        QNHttpClient::setTransport(made);
        return made;
    }();
    return instance;
}

const QN::CloudCredentials kWho{"a1", "d1", std::string(64, 'f')};

// Waits (in frames) for the one answer; a call that never answers is a finding.
void await(const int& calls) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (calls == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            __builtin_trap();
        }
        engine::Director::getInstance()->step();
        std::this_thread::yield();
    }
}

std::string namedSum(const std::string& body) {
    rapidjson::Document answer;
    if (!engine::json::parse(answer, body) || !answer.IsObject() || !answer.HasMember("sha256") ||
        !answer["sha256"].IsString()) {
        return "";
    }
    return answer["sha256"].GetString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto answers = transport();
    if (size == 0) {
        return 0;
    }
    static const long statuses[] = {200, 201, 401, 403, 404, 409, 429, 500};
    const int call = data[0] & 7;
    const long status = statuses[(data[0] >> 3) & 7];
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    {
        std::lock_guard<std::mutex> lock(answers->mutex);
        answers->status = status;
        answers->body = body;
    }
    QN::CloudClient client({"https://127.0.0.1:9", "", 5});
    int calls = 0;
    // Every answer: once, Ok only for a 200, and a 200 that is not Ok is refused.
    auto checked = [&](const QN::CloudResult& result) {
        ++calls;
        if ((result.ok() && status != 200) ||
            (status == 200 && !result.ok() && result.kind != QN::CloudResult::Kind::Refused)) {
            __builtin_trap();
        }
        return result.ok();
    };
    auto credentials = [&](const QN::CloudResult& r, const QN::CloudCredentials& who) {
        if (checked(r) && !who.valid()) {
            __builtin_trap();
        }
    };
    switch (call) {
        case 0:
            client.createAccount(credentials);
            break;
        case 1:
            client.upload(kWho, "save bytes", 3, {}, "0123456789abcdef0123456789abcdef",
                          [&](const QN::CloudResult& r, const int& version) {
                              if (checked(r) && version <= 0) {
                                  __builtin_trap();
                              }
                          });
            break;
        case 2:
        case 3:
            client.download(kWho, call == 3, [&](const QN::CloudResult& r, const QN::CloudSave& s) {
                if (checked(r) &&
                    (s.version <= 0 || QN::CloudClient::sha256Hex(s.bytes) != namedSum(body))) {
                    __builtin_trap();
                }
            });
            break;
        case 4:
            client.state(kWho, [&](const QN::CloudResult& r, const QN::CloudAccountState& s) {
                if (checked(r) && s.version < 0) {
                    __builtin_trap();
                }
            });
            break;
        case 5:
            client.createLinkCode(kWho, [&](const QN::CloudResult& r, const std::string& code) {
                if (checked(r) && code.size() != 8) {
                    __builtin_trap();
                }
            });
            break;
        case 6:
            client.redeemLinkCode("1234-5678", credentials);
            break;
        default:
            client.unlinkOthers(kWho, credentials);
            break;
    }
    await(calls);
    // Nothing answers twice: a frame more delivers nothing.
    engine::Director::getInstance()->step();
    if (calls != 1) {
        __builtin_trap();
    }
    fuzzsupport::drainPool();
    return 0;
}
