#pragma once

#include <string>

#include <rapidjson/document.h>

// One game server of the server list.
class GameServer {
  public:
    enum State { NORMAL = 0, BUSY = 1, OVERLOAD = 2, FULL = 3, DOWN = 4, OTHER = 5 };

    int id = -1;
    std::string name;
    std::string host;
    int port = -1;
    int state = OTHER;

    // "normal", "busy", "overload", "full", "down"; any other text is OTHER.
    static int stateFromText(const std::string& text);
    // False when `value` is not a JSON object; missing members keep -1, "" and OTHER.
    static bool fromJson(const rapidjson::Value& value, GameServer& server);

    std::string toString() const;
};
