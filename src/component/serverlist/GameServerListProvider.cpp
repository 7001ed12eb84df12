/*
 * Builds a URL from the base, the market channel and a file name, sends a GET for it and passes
 * the parsed answer to the caller's callback. Each request gets its own receiver holding one
 * callback: listCB answers list requests and serverCB answers single-server requests. The channel
 * is looked up again for each URL, so a request made before the host has pushed a channel name
 * goes to the "dev" directory. The player's choice takes no part in this; it is stored in the
 * device settings.
 */
#include "component/serverlist/GameServerListProvider.h"

#include "component/core/Settings.h"
#include "component/http/QNHttpClient.h"
#include "component/http/QNHttpUtils.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/utils/CommonUtils.h"
#include "engine/base/UserDefault.h"

namespace {

// Saving and loading share these four keys. Renaming one makes a choice already stored on a device
// read back as the default.
const char* const kServerId = "serverId";
const char* const kServerName = "serverName";
const char* const kServerHost = "serverHost";
const char* const kServerPort = "serverPort";

std::string channel() {
    return QN::MarketChannelConfMgr::getInstance()->getMarketChannelName();
}

void sendGet(const std::string& url, GameServerListProviderCB* receiver,
             SEL_QNHttpResponse selector) {
    auto* request = new QNHttpRequest();
    request->setRequestType(QNHttpRequest::Type::GET);
    request->setUrl(url);
    request->setResponseCallback(receiver, selector);
    QNHttpClient::getInstance()->send(request);
    // Gives up the reference held since `new`, so the request must not be used here afterwards.
    request->release();
}

}  // namespace

GameServerListProvider::GameServerListProvider() : baseUrl_(QN::settings::serverListBaseUrl()) {}

void GameServerListProvider::getGameServerList(ListCallback callback) {
    const std::string url =
        QN::CommonUtils::sprintf("%s/%s/serverlist.json", baseUrl_.c_str(), channel().c_str());
    sendGet(url, GameServerListProviderCB::create(std::move(callback), nullptr),
            qnhttpresponse_selector(GameServerListProviderCB::listCB));
}

void GameServerListProvider::getGameServer(int id, ServerCallback callback) {
    // With base "B", channel "dev" and id 7 this asks for "B/dev/server-7.json".
    requestServer(
        QN::CommonUtils::sprintf("%s/%s/server-%d.json", baseUrl_.c_str(), channel().c_str(), id),
        std::move(callback));
}

void GameServerListProvider::getRecommandGameServer(ServerCallback callback) {
    requestServer(
        QN::CommonUtils::sprintf("%s/%s/recommand.json", baseUrl_.c_str(), channel().c_str()),
        std::move(callback));
}

void GameServerListProvider::requestServer(const std::string& url, ServerCallback callback) {
    sendGet(url, GameServerListProviderCB::create(nullptr, std::move(callback)),
            qnhttpresponse_selector(GameServerListProviderCB::serverCB));
}

void GameServerListProvider::saveChooseServer(const GameServer& server) {
    auto* settings = engine::UserDefault::getInstance();
    settings->setIntegerForKey(kServerId, server.id);
    settings->setStringForKey(kServerName, server.name);
    settings->setStringForKey(kServerHost, server.host);
    settings->setIntegerForKey(kServerPort, server.port);
}

GameServer GameServerListProvider::getLastChooseServer() const {
    auto* settings = engine::UserDefault::getInstance();
    // The state stays OTHER, as none was saved. On a device with no saved choice the id and port
    // are -1 and the texts are empty.
    GameServer server;
    server.id = settings->getIntegerForKey(kServerId, -1);
    server.name = settings->getStringForKey(kServerName, "");
    server.host = settings->getStringForKey(kServerHost, "");
    server.port = settings->getIntegerForKey(kServerPort, -1);
    return server;
}

GameServerListProviderCB* GameServerListProviderCB::create(
    GameServerListProvider::ListCallback list, GameServerListProvider::ServerCallback server) {
    auto* receiver = new GameServerListProviderCB();
    receiver->list_ = std::move(list);
    receiver->server_ = std::move(server);
    // The creator's reference goes to the autorelease pool, so a receiver that nobody retains is
    // freed when the pool drains.
    receiver->autorelease();
    return receiver;
}

void GameServerListProviderCB::listCB(QNHttpClient*, QNHttpResponse* response) {
    if (!list_) {
        return;
    }
    std::vector<GameServer> servers;
    rapidjson::Document document;
    if (!QNHttpUtils::parseResponseToJsonDoc(response, document)) {
        list_(false, servers);
        return;
    }
    // A document that parses but has no "servers" array counts as success with an empty list.
    if (document.IsObject() && document.HasMember("servers") && document["servers"].IsArray()) {
        for (const auto& element : document["servers"].GetArray()) {
            GameServer server;
            if (!GameServer::fromJson(element, server)) {
                // One element that is not an object fails the whole list. The servers read before
                // it are still passed along: an object followed by 5 gives false with one server,
                // so callers must test the flag first.
                list_(false, servers);
                return;
            }
            servers.push_back(server);
        }
    }
    list_(true, servers);
}

void GameServerListProviderCB::serverCB(QNHttpClient*, QNHttpResponse* response) {
    if (!server_) {
        return;
    }
    GameServer server;
    // A missing file answers once, as a failure.
    if (response != nullptr && response->getResponseCode() == 404) {
        server_(false, GameServer());
        return;
    }
    // Here the document itself is the server object, without the "servers" wrapper of the list
    // file.
    rapidjson::Document document;
    if (!QNHttpUtils::parseResponseToJsonDoc(response, document) ||
        !GameServer::fromJson(document, server)) {
        server_(false, GameServer());
        return;
    }
    server_(true, server);
}
