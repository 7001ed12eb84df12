/*
 * Reads one JSON object into a GameServer and formats a server as one line of text, with the state
 * kept as a number in both.
 */
#include "component/serverlist/GameServer.h"

#include <array>

#include "component/utils/CommonUtils.h"
#include "component/utils/JsonUtils.h"

int GameServer::stateFromText(const std::string& text) {
    // The index found is the result, so the order must match the State enum: "full" stands at
    // index 3, which is FULL.
    static const std::array<const char*, 5> names = {"normal", "busy", "overload", "full", "down"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (text == names[i]) {
            return static_cast<int>(i);
        }
    }
    return OTHER;
}

bool GameServer::fromJson(const rapidjson::Value& value, GameServer& server) {
    if (!value.IsObject()) {
        return false;
    }
    // All five fields are assigned, so nothing from an earlier use of `server` survives a
    // successful read.
    server.id = JsonUtils::getInt(value, "id", -1);
    server.name = JsonUtils::getString(value, "name", "");
    server.host = JsonUtils::getString(value, "host", "");
    server.port = JsonUtils::getInt(value, "port", -1);
    server.state = stateFromText(JsonUtils::getString(value, "state", ""));
    return true;
}

std::string GameServer::toString() const {
    return QN::CommonUtils::sprintf("id : %d, name : %s, host : %s, port : %d, state : %d", id,
                                    name.c_str(), host.c_str(), port, state);
}
