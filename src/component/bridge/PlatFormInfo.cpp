/*
 * Stores and looks up host-supplied strings under one lock; a lookup returns a copy, so no caller
 * holds a reference into the map.
 */
#include "component/bridge/PlatFormInfo.h"

PlatFormInfo* PlatFormInfo::getInstance() {
    static PlatFormInfo* instance = new PlatFormInfo();
    return instance;
}

std::string PlatFormInfo::getInfo(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = info_.find(key);
    return it == info_.end() ? std::string() : it->second;
}

void PlatFormInfo::setInfo(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    info_[key] = value;
}
