/*
 * Keeps credited purchases in a list, oldest first, and turns it into a JSON array and back. An
 * entry starts as not durable in record, is flipped and reported once by markDurable, and leaves
 * through forget, directly or by way of forgetUnlisted. Trade ids stay non-empty and unique
 * because both ways in, record and initWithJson, check before they append. Changes to the saved
 * content call markChanged; loading and the durable flag do not.
 */
#include "models/PurchaseLedger.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace {

// A field that is no string leaves the text as it was, so a fresh entry keeps an empty trade id
// and initWithJson drops it.
void readText(std::string& out, const rapidjson::Value& field) {
    if (field.IsString()) {
        out.assign(field.GetString(), field.GetStringLength());
    }
}

void writeText(const std::string& text, std::string_view name, rapidjson::Value& object,
               save_members::Allocator& allocator) {
    // Passing the allocator makes rapidjson copy the characters. The JSON needs its own copy,
    // since getJsonValue hands over a loop-local Entry that dies before the list is used.
    save_members::add(object, name, rapidjson::Value(text.c_str(), allocator), allocator);
}

}  // namespace

const save_members::Member<PurchaseLedger::Entry> PurchaseLedger::kSaveMembers[2] = {
    {"tradeId", "text", "the purchase's trade id (an entry without one is dropped)",
     [](Entry& e, rapidjson::Value& o, save_members::Allocator& a) {
         writeText(e.tradeId, "tradeId", o, a);
     },
     [](Entry& e, const rapidjson::Value& field) { readText(e.tradeId, field); }},
    {"productId", "text", "the product bought",
     [](Entry& e, rapidjson::Value& o, save_members::Allocator& a) {
         writeText(e.productId, "productId", o, a);
     },
     [](Entry& e, const rapidjson::Value& field) { readText(e.productId, field); }},
};

rapidjson::Value PurchaseLedger::getJsonValue(Allocator& allocator) {
    rapidjson::Value list(rapidjson::kArrayType);
    for (Entry entry : entries_) {
        list.PushBack(save_members::write(entry, kSaveMembers, allocator), allocator);
    }
    return list;
}

int PurchaseLedger::initWithJson(const rapidjson::Value& value) {
    entries_.clear();
    if (!value.IsArray()) {
        return 0;
    }
    for (const rapidjson::Value& item : value.GetArray()) {
        Entry entry;
        save_members::readInTurn(entry, kSaveMembers, item);
        // Of two items with the same trade id the first one stays. This test runs before the size
        // test, so dropped items use up no room.
        if (entry.tradeId.empty() || contains(entry.tradeId)) {
            continue;
        }
        if (entries_.size() == kMaxEntries) {
            engine::log("Save: more than %zu recorded purchases; the rest are ignored",
                        kMaxEntries);
            break;
        }
        // Read from a save: it is on the disk already.
        entry.durable = true;
        entries_.push_back(std::move(entry));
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
    // Reached only for a new id, so a repeated purchase never pushes another out. With 256 entries
    // the first goes and the new one becomes the 256th.
    if (entries_.size() == kMaxEntries) {
        // The oldest entry is the one the store has most surely forgotten.
        entries_.erase(entries_.begin());
    }
    entries_.push_back({tradeId, productId, false});
    markChanged();
    return true;
}

void PurchaseLedger::forget(const std::string& tradeId) {
    auto end = std::remove_if(entries_.begin(), entries_.end(),
                              [&](const Entry& entry) { return entry.tradeId == tradeId; });
    // remove_if returns the old end when nothing matched, so forgetting an unknown id does not
    // mark the ledger as changed.
    if (end != entries_.end()) {
        entries_.erase(end, entries_.end());
        markChanged();
    }
}

void PurchaseLedger::forgetUnlisted(const std::vector<std::string>& known,
                                    const std::vector<std::string>& listed) {
    // An entry outside known stays even when listed lacks it: with known A, B and listed B, A goes
    // but a recorded C remains.
    for (const std::string& tradeId : known) {
        if (std::find(listed.begin(), listed.end(), tradeId) == listed.end()) {
            forget(tradeId);
        }
    }
}

// Call this only after a save holding every current entry was written, because it flips them all
// without knowing what that save contained.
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
