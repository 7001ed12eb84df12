/*
 * Carries out what the player does with residents, from recruiting on a hall's bed, through taking
 * a candidate in and seating them on a factory line, to expelling them. Each execute repeats its
 * check first, so an intent that has gone stale since it was offered changes nothing. Recruiting
 * and extra beds are paid for before the hall is touched. The steps that change who lives or works
 * in the tower end by reporting the residents to progressResidents.
 */
#include "models/rules/ResidentRules.h"

#include <vector>

#include "component/market/MarketChannelConfMgr.h"
#include "configures/Configures.h"
#include "engine/base/Log.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/ResidentInfo.h"
#include "models/rules/AccountRules.h"

namespace rules {

namespace {

// The hall must still be one of the tower's floors (an advert may answer late).
bool isFloorOf(const State& state, const HallInfo* hall) {
    for (BaseFloorInfo* floor : state.building->getFloors()) {
        if (floor == hall) {
            return true;
        }
    }
    return false;
}

// Call this after the change, since it passes on the residents as the building holds them at that
// moment.
void residentsChanged(State& state) {
    progressResidents(state, state.building->getResidents());
}

}  // namespace

Verdict check(const State& state, const Recruit& intent) {
    HallInfo* hall = intent.hall;
    if (hall == nullptr || hall->getBed(intent.bed) == nullptr || !isFloorOf(state, hall)) {
        return Verdict::refuse();
    }
    const std::string market = QN::MarketChannelConfMgr::getInstance()->getMarketChannelName();
    // On the "ios" and "google" markets the daily count is not consulted at all; elsewhere the
    // hall decides for each kind separately.
    if (market != "ios" && market != "google" && !hall->checkTodayEmployEnable(intent.kind)) {
        return Verdict::refuse(InfoKeys::RecruitDailyLimit);
    }
    // The record is required for adverts as well, although their cost goes unused: a kind without
    // a record is refused whatever its price would be.
    auto record = Configures::recruit->find(intent.kind);
    if (record == Configures::recruit->end()) {
        engine::log("Recruit: no record for kind %u", static_cast<unsigned>(intent.kind));
        return Verdict::refuse();
    }
    const int cost = record->second.cost;
    switch (intent.kind) {
        case EmployTypeAdvanced:
            return Verdict::allow(quote(state, Payment::diamonds(cost)));
        case EmployTypeNormal:
            return Verdict::allow(quote(state, Payment::letters(cost)));
        // No quote is attached, which is why execute tests verdict.price before paying.
        case EmployTypeAdvert:
        default:
            return Verdict::allow();
    }
}

Recruited execute(State& state, const Recruit& intent, Cover cover) {
    const Verdict verdict = check(state, intent);
    if (verdict.refused || (verdict.price && !pay(state, *verdict.price, cover))) {
        return Recruited::No;
    }
    // A non-zero result means no candidate. It is kept until the count has been raised, so both
    // outcomes use up one of the day's recruits.
    const int started = intent.hall->startEmploy(intent.bed, intent.kind);
    intent.hall->incTodayEmployCount(intent.kind);
    return started != 0 ? Recruited::NoCandidate : Recruited::Started;
}

Verdict check(const State& /*state*/, const CancelRecruit& intent) {
    if (intent.hall == nullptr || intent.hall->getBed(intent.bed) == nullptr) {
        return Verdict::refuse();
    }
    return Verdict::allow();
}

bool execute(State& state, const CancelRecruit& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    intent.hall->cancelEmploy(intent.bed);
    return true;
}

Verdict check(const State& /*state*/, const TakeCandidate& intent) {
    // Candidates are numbered from 0: with three of them 0 to 2 pass, and an empty list refuses
    // every number.
    if (intent.bed == nullptr || intent.candidate >= intent.bed->getCandidates().size()) {
        return Verdict::refuse();
    }
    return Verdict::allow();
}

bool execute(State& state, const TakeCandidate& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    // This copies the pointers, not the residents: the building receives the very object the bed
    // offered.
    std::vector<ResidentInfo*> candidates = intent.bed->getCandidates();
    state.building->empolyNewResident(candidates[intent.candidate], intent.bed);
    residentsChanged(state);
    return true;
}

Verdict check(const State& /*state*/, const Seat& intent) {
    // Lines are numbered from 0, so a factory with four lines accepts 0 to 3. Whether the line is
    // already taken is not looked at here.
    if (intent.resident == nullptr || intent.factory == nullptr ||
        intent.line >= intent.factory->getLineCount()) {
        return Verdict::refuse();
    }
    return Verdict::allow();
}

bool execute(State& state, const Seat& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    intent.factory->setResident(intent.resident, intent.line);
    residentsChanged(state);
    return true;
}

Verdict check(const State& /*state*/, const Unseat& intent) {
    if (intent.resident == nullptr) {
        return Verdict::refuse();
    }
    // This refusal carries a reason, while the one for a missing resident stays silent.
    if (intent.resident->isWorking()) {
        return Verdict::refuse(InfoKeys::ResidentBusy);
    }
    return Verdict::allow();
}

bool execute(State& state, const Unseat& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    // A resident without a factory passes the check too: nothing is cleared, yet the call still
    // reports progress and returns true. getWork is read as the line number only when there is a
    // factory.
    if (FactoryInfo* factory = intent.resident->getFactory()) {
        factory->clearResident(static_cast<unsigned>(intent.resident->getWork()));
    }
    residentsChanged(state);
    return true;
}

Verdict check(const State& state, const Expel& intent) {
    // The intent holds a key rather than a pointer, so check and execute each look the resident
    // up, and one who has left in the meantime is refused.
    ResidentInfo* resident = state.building->getResident(intent.resident);
    if (resident == nullptr || resident->getConfigure() == nullptr) {
        return Verdict::refuse();
    }
    return Verdict::allow();
}

bool execute(State& state, const Expel& intent) {
    if (check(state, intent).refused) {
        return false;
    }
    state.building->expelResident(state.building->getResident(intent.resident));
    residentsChanged(state);
    return true;
}

namespace {

// Both check and execute choose the hall through here, so the hall that was checked is the one
// that grows. The result is null when no hall is given and the building has none.
HallInfo* bedsOf(const State& state, const AddBeds& intent) {
    return intent.hall != nullptr ? intent.hall : state.building->getHall();
}

}  // namespace

Verdict check(const State& state, const AddBeds& intent) {
    if (bedsOf(state, intent) == nullptr) {
        return Verdict::refuse();
    }
    // The price is flat, whatever the hall's size. A player with 70 diamonds gets an uncovered
    // quote that lacks 30.
    return Verdict::allow(quote(state, Payment::diamonds(kAddBedsPrice)));
}

bool execute(State& state, const AddBeds& intent, Cover cover) {
    const Verdict verdict = check(state, intent);
    if (verdict.refused || !pay(state, *verdict.price, cover)) {
        return false;
    }
    // Reached only once the diamonds are taken; a failed payment leaves the hall as it was.
    bedsOf(state, intent)->addCapacity();
    return true;
}

}  // namespace rules
