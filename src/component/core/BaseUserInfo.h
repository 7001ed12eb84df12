#pragma once

#include <map>
#include <string>

// The basic record of a player as the host's services see it.
struct BaseUserInfo {
    std::string uid;
    std::string name;
    std::string deviceId;

    std::map<std::string, std::string> toMap() const {
        return {{"uid", uid}, {"name", name}, {"deviceId", deviceId}};
    }
};
