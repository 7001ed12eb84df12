#pragma once

#include <functional>
#include <string>
#include <vector>

#include "component/serverlist/GameServer.h"
#include "engine/base/Ref.h"

class QNHttpClient;
class QNHttpResponse;

// Fetches the game servers published for this market channel under a base URL:
// B/C/serverlist.json, B/C/server-N.json and B/C/recommand.json. Callbacks run on the GL thread.
class GameServerListProvider {
  public:
    using ListCallback = std::function<void(bool, const std::vector<GameServer>&)>;
    using ServerCallback = std::function<void(bool, const GameServer&)>;

    // The default base URL is the server-list host of the build settings.
    GameServerListProvider();
    explicit GameServerListProvider(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}

    const std::string& getBaseUrl() const { return baseUrl_; }

    void getGameServerList(ListCallback callback);
    void getGameServer(int id, ServerCallback callback);
    void getRecommandGameServer(ServerCallback callback);

    // The server the player chose, in the device settings (its state is not kept).
    void saveChooseServer(const GameServer& server);
    GameServer getLastChooseServer() const;

  private:
    void requestServer(const std::string& url, ServerCallback callback);
    std::string baseUrl_;
};

// The HTTP receiver of one request; the request keeps it alive until it has answered.
class GameServerListProviderCB : public engine::Ref {
  public:
    static GameServerListProviderCB* create(GameServerListProvider::ListCallback list,
                                            GameServerListProvider::ServerCallback server);
    void listCB(QNHttpClient* client, QNHttpResponse* response);
    void serverCB(QNHttpClient* client, QNHttpResponse* response);

  private:
    GameServerListProviderCB() = default;
    GameServerListProvider::ListCallback list_;
    GameServerListProvider::ServerCallback server_;
};
