#include "models/PurchaseLedger.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace {

std::string memberText(const rapidjson::Value& object, const char* name) {
    auto found = object.FindMember(name);
    if (found == object.MemberEnd() || !found->value.IsString()) {
        return {};
    }
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

}  // namespace

rapidjson::Value PurchaseLedger::getJsonValue(Allocator& allocator) {
    rapidjson::Value list(rapidjson::kArrayType);
    for (const Entry& entry : entries_) {
        rapidjson::Value item(rapidjson::kObjectType);
        item.AddMember("tradeId", rapidjson::Value(entry.tradeId.c_str(), allocator), allocator);
        item.AddMember("productId", rapidjson::Value(entry.productId.c_str(), allocator),
                       allocator);
        list.PushBack(item, allocator);
    }
    return list;
}

int PurchaseLedger::initWithJson(const rapidjson::Value& value) {
    entries_.clear();
    if (!value.IsArray()) {
        return 0;
    }
    for (const rapidjson::Value& item : value.GetArray()) {
        if (!item.IsObject()) {
            continue;
        }
        const std::string tradeId = memberText(item, "tradeId");
        if (tradeId.empty() || contains(tradeId)) {
            continue;
        }
        if (entries_.size() == kMaxEntries) {
            engine::log("Save: more than %zu recorded purchases; the rest are ignored",
                        kMaxEntries);
            break;
        }
        // Read from a save: it is on the disk already.
        entries_.push_back({tradeId, memberText(item, "productId"), true});
    }
    return 0;
}

bool PurchaseLedger::contains(const std::string& tradeId) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& entry) { return entry.tradeId == tradeId; });
}

bool PurchaseLedger::record(const std::string& tradeId, const std::string& productId) {
    if (tradeId.empty() || contains(tradeId)) {
        return false;
    }
    if (entries_.size() == kMaxEntries) {
        // The oldest entry is the one the store has most surely forgotten.
        entries_.erase(entries_.begin());
    }
    entries_.push_back({tradeId, productId, false});
    dirty = true;
    return true;
}

void PurchaseLedger::forget(const std::string& tradeId) {
    auto end = std::remove_if(entries_.begin(), entries_.end(),
                              [&](const Entry& entry) { return entry.tradeId == tradeId; });
    if (end != entries_.end()) {
        entries_.erase(end, entries_.end());
        dirty = true;
    }
}

void PurchaseLedger::forgetUnlisted(const std::vector<std::string>& known,
                                    const std::vector<std::string>& listed) {
    for (const std::string& tradeId : known) {
        if (std::find(listed.begin(), listed.end(), tradeId) == listed.end()) {
            forget(tradeId);
        }
    }
}

std::vector<std::string> PurchaseLedger::markDurable() {
    std::vector<std::string> now;
    for (Entry& entry : entries_) {
        if (!entry.durable) {
            entry.durable = true;
            now.push_back(entry.tradeId);
        }
    }
    return now;
}

bool PurchaseLedger::isDurable(const std::string& tradeId) const {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& entry) { return entry.tradeId == tradeId; });
    return found != entries_.end() && found->durable;
}
