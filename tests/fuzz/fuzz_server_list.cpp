// What the server-list provider makes of the list host's answers. The first byte picks the
// answer: serverlist.json (0), server-N.json or recommand.json (1), the same with status 404 (2),
// or a failed transfer (3); the rest is the body. Whatever the bytes, each answer reaches its
// callback exactly once; a list holds one server for each object of its "servers" array, up to
// the first element that is not an object (which fails the list, as a body that is no JSON does,
// with no servers); a server that is read has a known state, and the server the
// player chooses comes back unchanged from the device settings, also after they are read again
// from the disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "component/http/QNHttpRequest.h"
#include "component/serverlist/GameServerListProvider.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Json.h"
#include "engine/base/UserDefault.h"

namespace {

bool sameChoice(const GameServer& a, const GameServer& b) {
    return a.id == b.id && a.name == b.name && a.host == b.host && a.port == b.port;
}

struct Listed {
    bool ok = false;
    std::size_t objects = 0;  // before the first element that is not an object
};

Listed objectsListed(const std::string& body) {
    Listed listed;
    rapidjson::Document document;
    if (!engine::json::parse(document, body)) {
        return listed;
    }
    listed.ok = true;
    if (!document.IsObject() || !document.HasMember("servers") || !document["servers"].IsArray()) {
        return listed;
    }
    for (const auto& element : document["servers"].GetArray()) {
        if (!element.IsObject()) {
            listed.ok = false;
            break;
        }
        ++listed.objects;
    }
    return listed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quiet();
    static const bool placed = [] {
        engine::FileUtils::getInstance()->setWritablePath(fuzzsupport::scratch());
        engine::UserDefault::getInstance()->reload();
        return true;
    }();
    (void)placed;
    if (size == 0) {
        return 0;
    }
    const int mode = data[0] & 3;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

    auto* request = new QNHttpRequest();
    auto* response = new QNHttpResponse(request);
    request->release();
    response->setSucceed(mode != 3);
    response->setResponseCode(mode == 2 ? 404 : mode == 3 ? -1 : 200);
    response->getResponseData() = body;

    int calls = 0;
    GameServerListProvider provider("http://127.0.0.1:9");
    if (mode == 0) {
        auto* receiver = GameServerListProviderCB::create(
            [&](bool ok, const std::vector<GameServer>& servers) {
                ++calls;
                const Listed listed = objectsListed(body);
                if (ok != listed.ok || servers.size() != listed.objects) {
                    __builtin_trap();
                }
            },
            nullptr);
        receiver->listCB(nullptr, response);
    } else {
        auto* receiver =
            GameServerListProviderCB::create(nullptr, [&](bool ok, const GameServer& server) {
                ++calls;
                if (server.state < GameServer::NORMAL || server.state > GameServer::OTHER ||
                    (ok && mode != 1)) {
                    __builtin_trap();
                }
                if (!ok) {
                    return;
                }
                server.toString();
                provider.saveChooseServer(server);
                if (!sameChoice(provider.getLastChooseServer(), server)) {
                    __builtin_trap();
                }
                engine::UserDefault::getInstance()->reload();
                if (!sameChoice(provider.getLastChooseServer(), server)) {
                    __builtin_trap();
                }
            });
        receiver->serverCB(nullptr, response);
    }
    response->release();
    if (calls != 1) {
        __builtin_trap();
    }
    fuzzsupport::drainPool();
    return 0;
}
