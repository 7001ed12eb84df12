#pragma once

#include <string>
#include <vector>

#include "models/BaseInfo.h"
#include "models/SaveMembers.h"

// The purchases credited to the account that the store has not yet forgotten. A store keeps an
// approved purchase until the game acknowledges it; the game records the purchase's trade id
// here in the same save that holds its credit, so a purchase the store offers again (after a
// kill, at the next start) is recognised and never credited twice. The entry goes once the store
// confirms the acknowledgement, or once the store no longer lists it.
//
// Saved as the save's "purchases" member: an array of {"tradeId", "productId"} (left out while
// the ledger is empty, so a save without purchases keeps its four members).
class PurchaseLedger : public BaseInfo {
  public:
    struct Entry {
        std::string tradeId;
        std::string productId;
        // Not saved: the save that holds this entry reached the disk in this run.
        bool durable = false;
    };
    // A hostile or damaged save cannot make the ledger grow without bound; a store never has
    // this many purchases unacknowledged.
    static constexpr std::size_t kMaxEntries = 256;

    rapidjson::Value getJsonValue(Allocator& allocator) override;
    int initWithJson(const rapidjson::Value& value) override;

    bool contains(const std::string& tradeId) const;
    // Records a credited purchase; false (and nothing changes) when it is already recorded.
    bool record(const std::string& tradeId, const std::string& productId);
    void forget(const std::string& tradeId);
    // Forgets every entry named in `known` that the store's complete list `listed` lacks: the
    // store has forgotten those purchases already.
    void forgetUnlisted(const std::vector<std::string>& known,
                        const std::vector<std::string>& listed);
    // Marks every entry durable (a save holding them was written) and gives the trade ids that
    // just became so.
    std::vector<std::string> markDurable();
    bool isDurable(const std::string& tradeId) const;

    const std::vector<Entry>& entries() const { return entries_; }
    // The members of one entry, listed once (docs/formats/save.md, "Purchase object").
    static const save_members::Member<Entry> kSaveMembers[2];
    bool empty() const { return entries_.empty(); }

  private:
    std::vector<Entry> entries_;
};
