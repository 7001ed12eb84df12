#pragma once

// The rules of the residents' hall: recruiting (for letters, diamonds or an advert), taking a
// candidate in, seating a resident on a factory line and taking them off, expelling, and more
// beds.

#include "models/BedInfo.h"
#include "models/rules/Rules.h"

class FactoryInfo;
class HallInfo;
class ResidentInfo;

namespace rules {

// Start recruiting for bed `bed` of `hall`. Refused with RecruitDailyLimit once the day's
// recruits of that kind are used up (not on the markets without a limit). Priced in letters
// (normal) or diamonds (advanced); an advert's recruit is free here, the advert being its price.
struct Recruit {
    HallInfo* hall = nullptr;
    unsigned bed = 0;
    EmployType kind = EmployTypeNormal;
};
Verdict check(const State& state, const Recruit& intent);
enum class Recruited { No, Started, NoCandidate };
// NoCandidate: the price is paid and the day's count taken, but no candidate came.
Recruited execute(State& state, const Recruit& intent, Cover cover = Cover::No);

// Stop the recruiting under way on a bed.
struct CancelRecruit {
    HallInfo* hall = nullptr;
    unsigned bed = 0;
};
Verdict check(const State& state, const CancelRecruit& intent);
bool execute(State& state, const CancelRecruit& intent);

// Take candidate `candidate` of a bed whose recruiting finished into the tower.
struct TakeCandidate {
    BedInfo* bed = nullptr;
    unsigned candidate = 0;
};
Verdict check(const State& state, const TakeCandidate& intent);
bool execute(State& state, const TakeCandidate& intent);

// Seat a resident on a factory line.
struct Seat {
    ResidentInfo* resident = nullptr;
    FactoryInfo* factory = nullptr;
    unsigned line = 0;
};
Verdict check(const State& state, const Seat& intent);
bool execute(State& state, const Seat& intent);

// Take a resident off their line; refused with ResidentBusy while they work.
struct Unseat {
    ResidentInfo* resident = nullptr;
};
Verdict check(const State& state, const Unseat& intent);
bool execute(State& state, const Unseat& intent);

// Send resident `resident` (their key) away for good.
struct Expel {
    unsigned resident = 0;
};
Verdict check(const State& state, const Expel& intent);
bool execute(State& state, const Expel& intent);

// More beds for `hall` (the tower's hall when null), for diamonds.
struct AddBeds {
    HallInfo* hall = nullptr;
};
constexpr int kAddBedsPrice = 100;
Verdict check(const State& state, const AddBeds& intent);
bool execute(State& state, const AddBeds& intent, Cover cover = Cover::No);

}  // namespace rules
