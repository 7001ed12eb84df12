#pragma once

// The rules of the tower: floors (decorating, quick builds, opening a built floor, expansions and
// their materials), factories (waiting places, jobs, collecting, levels) and the elevator.

#include <optional>

#include "models/rules/Rules.h"

class BaseFloorInfo;
class BuildingExpandConfigure;
class FactoryInfo;
class FloorConfigure;

namespace rules {

// ---- floors ----------------------------------------------------------------------------------

// Decorate rough floor `floor` (its number) as `record`, for coins.
struct Decorate {
    unsigned floor = 0;
    FloorConfigure* record = nullptr;
};
Verdict check(const State& state, const Decorate& intent);
bool execute(State& state, const Decorate& intent, Cover cover = Cover::No);

// Finish the decoration under way on floor `floor` now, for diamonds.
struct FastBuild {
    unsigned floor = 0;
};
Verdict check(const State& state, const FastBuild& intent);
bool execute(State& state, const FastBuild& intent, Cover cover = Cover::No);
// Diamonds for finishing a decoration now.
int fastBuildPrice(const BaseFloorInfo& floor);

// Open a floor whose decoration is done: the building level, the order board's size, the
// factory achievement and, with enough factories, the collection room follow.
struct ActivateFloor {
    BaseFloorInfo* floor = nullptr;
};
Verdict check(const State& state, const ActivateFloor& intent);
bool execute(State& state, const ActivateFloor& intent);

// Whether the next expansion may be offered: there is one, and no rough floor waits.
Verdict checkExpansionOffer(const State& state);
// Add the next expansion's floors, for its materials.
struct Expand {
    BuildingExpandConfigure* expansion = nullptr;
};
Verdict check(const State& state, const Expand& intent);
bool execute(State& state, const Expand& intent, Cover cover = Cover::No);

// Buy with diamonds what lacks of one material of the next expansion.
struct BuyExpansionMaterial {
    unsigned stuff = 0;
};
Verdict check(const State& state, const BuyExpansionMaterial& intent);
bool execute(State& state, const BuyExpansionMaterial& intent, Cover cover = Cover::No);
// How many of the material the next expansion still lacks (0 when none).
int expansionMaterialLack(const State& state, unsigned stuff);

// ---- factories -------------------------------------------------------------------------------

// Activated factory floors, which unlock lines, floor kinds and levels.
int activatedFactories(const State& state);
// A line whose goods need more activated factories than there are.
bool isLineLocked(const State& state, FactoryInfo& factory, unsigned line);
// Bag places left once the goods on their way to the bag are in.
int bagLeftSpace(const State& state);

// Buy one more waiting place for `factory`, for diamonds.
struct BuyFactorySlot {
    FactoryInfo* factory = nullptr;
};
Verdict check(const State& state, const BuyFactorySlot& intent);
bool execute(State& state, const BuyFactorySlot& intent, Cover cover = Cover::No);

// Queue a job on `line`, for its goods.
struct StartJob {
    FactoryInfo* factory = nullptr;
    unsigned line = 0;
};
Verdict check(const State& state, const StartJob& intent);
bool execute(State& state, const StartJob& intent, Cover cover = Cover::No);

// Take the waiting job in `slot` back, its goods refunded.
struct CancelJob {
    FactoryInfo* factory = nullptr;
    unsigned slot = 0;
};
Verdict check(const State& state, const CancelJob& intent);
bool execute(State& state, const CancelJob& intent);

// Finish the running job now, for diamonds.
struct FinishJob {
    FactoryInfo* factory = nullptr;
};
Verdict check(const State& state, const FinishJob& intent);
bool execute(State& state, const FinishJob& intent, Cover cover = Cover::No);

// Start collecting a made unit (`unit`, or the front one) into the bag: it flies there and
// arrives with CompleteCollect.
struct CollectGoods {
    FactoryInfo* factory = nullptr;
    std::optional<unsigned> unit;
};
Verdict check(const State& state, const CollectGoods& intent);
// The unit collected, or none.
std::optional<unsigned> execute(State& state, const CollectGoods& intent);

// The collected unit `unit` reaches the bag.
struct CompleteCollect {
    FactoryInfo* factory = nullptr;
    unsigned unit = 0;
};
Verdict check(const State& state, const CompleteCollect& intent);
bool execute(State& state, const CompleteCollect& intent);

// Pick up a dropped material (`unit`, or the front one).
struct CollectStuff {
    FactoryInfo* factory = nullptr;
    std::optional<unsigned> unit;
};
Verdict check(const State& state, const CollectStuff& intent);
std::optional<unsigned> execute(State& state, const CollectStuff& intent);

// Raise the factory's level.
struct UpgradeFactory {
    FactoryInfo* factory = nullptr;
};
Verdict check(const State& state, const UpgradeFactory& intent);
bool execute(State& state, const UpgradeFactory& intent);

// ---- the elevator ----------------------------------------------------------------------------

// The player takes the waiting passenger's task.
struct AcceptPassenger {};
Verdict check(const State& state, const AcceptPassenger& intent);
bool execute(State& state, const AcceptPassenger& intent);

// The player drops the task: the passenger leaves.
struct DropPassenger {};
Verdict check(const State& state, const DropPassenger& intent);
bool execute(State& state, const DropPassenger& intent);

// A tap on floor `floor` while a passenger rides: refused silently when no passenger was
// accepted, with ElevatorWrongFloor when it is not the passenger's floor.
struct DeliverPassenger {
    unsigned floor = 0;
};
Verdict check(const State& state, const DeliverPassenger& intent);
bool execute(State& state, const DeliverPassenger& intent);

// The passenger arrived: the reward is paid.
struct RewardPassenger {};
Verdict check(const State& state, const RewardPassenger& intent);
bool execute(State& state, const RewardPassenger& intent);

// The reward walk is over: the elevator waits for the next passenger.
struct EndPassenger {};
bool execute(State& state, const EndPassenger& intent);

}  // namespace rules
