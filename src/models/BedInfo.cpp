/*
 * Moves a bed between empty, occupied, hiring and candidates waiting, while keeping each resident
 * record it uses out of the shared pool Configures::sortedResidents. Records leave the pool
 * through takeFromPool when a resident moves in or a candidate is added, and release puts back
 * those the bed still holds. The init methods call release first, so a bed can be set up again
 * from any state. Candidates belong to the bed until takeCandidates hands them out; an occupant is
 * only pointed to. Loading rebuilds the same hold on the pool from the saved keys.
 */
#include "models/BedInfo.h"

#include <algorithm>
#include <utility>

#include "configures/Configures.h"
#include "core/Utils.h"
#include "engine/base/Log.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/ResidentInfo.h"
#include "models/SaveFields.h"
#include "models/UserInfo.h"

BedInfo::BedInfo(HallInfo* owner, unsigned position) : index(position), hall(owner) {}

// The source is left empty and without a record, otherwise its destructor would put records back
// into the pool that this bed still uses.
BedInfo::BedInfo(BedInfo&& other) noexcept
    : BaseInfo(other),
      index(other.index),
      hall(other.hall),
      state(std::exchange(other.state, BedStateEmpty)),
      resident(std::exchange(other.resident, nullptr)),
      residentKind(std::exchange(other.residentKind, nullptr)),
      candidates(std::move(other.candidates)) {
    other.candidates.clear();
}

BedInfo& BedInfo::operator=(BedInfo&& other) noexcept {
    if (this != &other) {
        // The bed's own records have to go back before its fields are overwritten, or they would
        // stay out of the pool with nobody holding them.
        release();
        BaseInfo::operator=(other);
        index = other.index;
        hall = other.hall;
        state = std::exchange(other.state, BedStateEmpty);
        resident = std::exchange(other.resident, nullptr);
        residentKind = std::exchange(other.residentKind, nullptr);
        candidates = std::move(other.candidates);
        other.candidates.clear();
    }
    return *this;
}

BedInfo::~BedInfo() {
    release();
}

// Works from residentKind and never reads through resident, so the occupant object may already be
// gone. The state is left for the caller to set.
void BedInfo::release() {
    if (residentKind != nullptr) {
        returnToPool(residentKind);
        residentKind = nullptr;
    }
    resident = nullptr;
    for (const auto& candidate : candidates) {
        returnToPool(candidate->configure);
    }
    candidates.clear();
}

// Returns true only when the record was in the pool and is now removed. A level that runs out
// keeps its empty entry, so code that draws has to check for that.
bool BedInfo::takeFromPool(ResidentConfigure* kind) {
    if (kind == nullptr || Configures::sortedResidents == nullptr) {
        return false;
    }
    auto level = Configures::sortedResidents->find(kind->level);
    return level != Configures::sortedResidents->end() && level->second.erase(kind->id) > 0;
}

// Creates the level's entry if there is none. Records are keyed by level and id, so putting one
// back twice still leaves a single entry.
void BedInfo::returnToPool(ResidentConfigure* kind) {
    if (kind == nullptr || Configures::sortedResidents == nullptr) {
        return;
    }
    (*Configures::sortedResidents)[kind->level][kind->id] = kind;
}

bool BedInfo::isInPool(const ResidentConfigure* kind) {
    if (kind == nullptr || Configures::sortedResidents == nullptr) {
        return false;
    }
    auto level = Configures::sortedResidents->find(kind->level);
    return level != Configures::sortedResidents->end() && level->second.count(kind->id) > 0;
}

std::vector<ResidentInfo*> BedInfo::getCandidates() const {
    std::vector<ResidentInfo*> list;
    list.reserve(candidates.size());
    for (const auto& candidate : candidates) {
        list.push_back(candidate.get());
    }
    return list;
}

// The records are not put back into the pool. Whoever takes the list now answers for them, for
// example by passing it to initWithEmployFinish.
std::vector<std::unique_ptr<ResidentInfo>> BedInfo::takeCandidates() {
    std::vector<std::unique_ptr<ResidentInfo>> list = std::move(candidates);
    candidates.clear();
    state = BedStateEmpty;
    return list;
}

void BedInfo::addCandidate(ResidentConfigure* kind) {
    takeFromPool(kind);
    candidates.push_back(std::make_unique<ResidentInfo>(kind));
}

void BedInfo::initWithEmpty() {
    release();
    state = BedStateEmpty;
}

void BedInfo::initWithExpend() {
    release();
    state = BedStateExpend;
}

// The occupant must not be one still held in this bed's candidates, since release destroys those;
// take it out with takeCandidates first.
void BedInfo::initWithResident(ResidentInfo* occupant) {
    release();
    if (occupant == nullptr) {
        state = BedStateEmpty;
        return;
    }
    state = BedStateResident;
    resident = occupant;
    // The record is remembered separately so that release can return it without the occupant.
    residentKind = occupant->configure;
    takeFromPool(residentKind);
}

int BedInfo::initWithEmploying(int numMax, EmployType kind) {
    release();
    state = BedStateEmploying;
    // Until the guide is finished the hiring is not random: the one candidate is the resident
    // named by the system configuration, and numMax and kind are not used.
    if (Models::user != nullptr && !Models::user->isGuideFinish()) {
        const unsigned key = Configures::system != nullptr
                                 ? static_cast<unsigned>(Configures::system->defaultEmployResident)
                                 : 0;
        ResidentConfigure* fixed = save_fields::findRecord(Configures::residents, key);
        if (fixed == nullptr) {
            engine::log("Bed: no resident record %u for the guide's hiring", key);
            return 1;
        }
        addCandidate(fixed);
        return 0;
    }
    RecruitConfigure* recruit =
        save_fields::findRecord(Configures::recruit, static_cast<unsigned>(kind));
    if (recruit == nullptr || numMax < 1 || Configures::sortedResidents == nullptr) {
        engine::log("Bed: hiring kind %u cannot draw candidates", static_cast<unsigned>(kind));
        return 1;
    }
    const unsigned draws = Utils::getRandomNumber(1, static_cast<unsigned>(numMax));
    // Each draw picks a level first and then a resident of that level. addCandidate takes the
    // record out of the pool, so a later draw cannot pick it again.
    for (unsigned n = 0; n < draws; ++n) {
        const int x = static_cast<int>(Utils::getRandomNumber(1, 1000));
        unsigned level = 1;
        int sum = 0;
        // Finds the level by adding up the probabilities until they reach x. With {700, 200, 100}
        // and x = 750 the sums are 700, then 900, which gives level 2. If the total never reaches
        // x, level 1 stands.
        for (std::size_t i = 0; i < recruit->probability.size(); ++i) {
            sum += recruit->probability[i];
            if (sum >= x) {
                level = static_cast<unsigned>(i + 1);
                break;
            }
        }
        auto pool = Configures::sortedResidents->find(level);
        if (pool == Configures::sortedResidents->end() || pool->second.empty()) {
            // A level with nobody left costs the draw, so there can be fewer candidates than
            // draws.
            continue;
        }
        const unsigned pick =
            Utils::getRandomNumber(0, static_cast<unsigned>(pool->second.size() - 1));
        addCandidate(std::next(pool->second.begin(), pick)->second);
    }
    // Puts the highest level first; candidates of equal level keep the order they were drawn in.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const std::unique_ptr<ResidentInfo>& a, const std::unique_ptr<ResidentInfo>& b) {
            return a->getLevel() > b->getLevel();
        });
    return candidates.empty() ? 1 : 0;
}

// Takes a list whose records are already out of the pool and does not remove them itself. When the
// list came from this bed's own takeCandidates, release finds no candidates left to return.
void BedInfo::initWithEmployFinish(std::vector<std::unique_ptr<ResidentInfo>> list) {
    release();
    state = BedStateEmployFinish;
    candidates = std::move(list);
}

// The writers look at the state, so an object gets exactly one of id, employ and empty, besides
// state itself. The readers of id and employ only store pointers to the JSON fields, because their
// meaning depends on the state; the pointers are good only while the parsed value lives.
const save_members::Member<BedInfo, BedInfo::Saved> BedInfo::kSaveMembers[4] = {
    {"id", "unsigned", "an occupied bed's resident key (state 0)",
     [](BedInfo& b, rapidjson::Value& o, save_members::Allocator& a) {
         if (b.state == BedStateResident) {
             save_members::add(
                 o, "id", rapidjson::Value(b.residentKind != nullptr ? b.residentKind->id : 0u), a);
         }
     },
     [](Saved& saved, const rapidjson::Value& field) { saved.id = &field; }},
    {"employ", "array", "a hiring bed's candidate keys (states 2 and 3)",
     [](BedInfo& b, rapidjson::Value& o, save_members::Allocator& a) {
         if (b.state == BedStateEmploying || b.state == BedStateEmployFinish) {
             rapidjson::Value keys(rapidjson::kArrayType);
             for (const auto& candidate : b.candidates) {
                 keys.PushBack(candidate->getKey(), a);
             }
             save_members::add(o, "employ", std::move(keys), a);
         }
     },
     [](Saved& saved, const rapidjson::Value& field) { saved.employ = &field; }},
    {"empty", "null", "an empty bed (state 1)",
     [](BedInfo& b, rapidjson::Value& o, save_members::Allocator& a) {
         if (b.state != BedStateResident && b.state != BedStateEmploying &&
             b.state != BedStateEmployFinish) {
             save_members::add(o, "empty", rapidjson::Value(), a);
         }
     },
     nullptr},
    {"state", "integer",
     "0 occupied, 1 empty, 2 hiring, 3 candidates waiting (a hiring is finished by the load: "
     "read as 3)",
     [](BedInfo& b, rapidjson::Value& o, save_members::Allocator& a) {
         save_members::add(o, "state", rapidjson::Value(static_cast<int>(b.state)), a);
     },
     [](Saved& saved, const rapidjson::Value& field) {
         if (field.IsInt()) {
             saved.state = field.GetInt();
         }
     }},
};

rapidjson::Value BedInfo::getJsonValue(Allocator& allocator) {
    return save_members::write(*this, kSaveMembers, allocator);
}

int BedInfo::initWithJson(const rapidjson::Value& value) {
    // Comes before the reading so that this bed's former candidates are back in the pool;
    // otherwise isInPool would reject them below.
    release();
    state = BedStateEmpty;
    Saved read;
    save_members::readInTurn(read, kSaveMembers, value);
    const int saved = read.state;
    if (saved == BedStateResident) {
        unsigned key = 0;
        ResidentInfo* occupant = nullptr;
        if (save_fields::readUnsigned(read.id, key) && Models::building != nullptr) {
            // The occupant is looked up and not created, so the building has to know its residents
            // before its beds are loaded.
            occupant = Models::building->getResident(key);
        }
        if (occupant == nullptr) {
            engine::log("Bed: resident %u of bed %u is not in the building, bed left empty", key,
                        index);
            return 1;
        }
        initWithResident(occupant);
        return 0;
    }
    if (saved == BedStateEmploying || saved == BedStateEmployFinish) {
        // A hiring interrupted by closing the game is finished by the load.
        if (const rapidjson::Value* keys = read.employ; keys != nullptr && keys->IsArray()) {
            for (const auto& element : keys->GetArray()) {
                ResidentConfigure* kind =
                    element.IsUint()
                        ? save_fields::findRecord(Configures::residents, element.GetUint())
                        : nullptr;
                // The pool check keeps a resident from being offered twice. If a saved list names
                // the same key twice, the first addCandidate removes the record and the second is
                // skipped.
                if (kind == nullptr || !isInPool(kind)) {
                    engine::log("Bed: candidate %u of bed %u skipped (unknown or taken)",
                                element.IsUint() ? element.GetUint() : 0u, index);
                    continue;
                }
                addCandidate(kind);
            }
        }
        // A list whose keys were all skipped, or a missing one, leaves nothing to choose from, so
        // the bed becomes empty.
        state = candidates.empty() ? BedStateEmpty : BedStateEmployFinish;
        return 0;
    }
    // An unknown state needs no further work, since the bed was set to empty at the start.
    if (saved != BedStateEmpty) {
        engine::log("Bed: state %d of bed %u read as empty", saved, index);
    }
    return 0;
}
