/*
 * Plays the game through its rules as a simulated player and names the states that could leave
 * that player stuck. act() is one look at the tower: it either runs one randomly drawn step or a
 * fixed sequence of steps, while playTutorial() scripts the opening. Rule actions run inside
 * with(), which bumps the shared view counter so that cached readings of the tower are worked out
 * afresh. Signatures of the visible state save more work: an equal one reuses the shortfall or
 * skips the whole look. The caches are statics keyed by global counters, so bots share them and
 * must play one after another on one thread.
 */
#include "Bot.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "configures/Configures.h"
#include "controllers/Controllers.h"
#include "controllers/SystemController.h"
#include "controllers/UserController.h"
#include "core/GameClock.h"
#include "core/GameRandom.h"
#include "core/NotificationManager.h"
#include "models/AchievementInfo.h"
#include "models/BedInfo.h"
#include "models/BuildingInfo.h"
#include "models/ElevatorInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/OrderInfo.h"
#include "models/OrderRewardNode.h"
#include "models/ResidentInfo.h"
#include "models/RoughInfo.h"
#include "models/StockingGoodsInfo.h"
#include "models/UserInfo.h"

namespace sim {

namespace {

constexpr long long kWeek = 7 * 86400;
// Units of a product made from crates alone that workOutShortfall() asks for even when no order
// wants them.
constexpr int kStockAhead = 2;
// These texts are keys as well as messages: isRuleDeadEnd() compares against them, so a condition
// has to be reported with the same constant.
const char* const kEmptyFloorList = "an empty floor list with expansion refused";
const char* const kLockedFloorList = "every floor choice stays locked";
const char* const kUnaffordableFloor = "a floor that can never be afforded";
const char* const kFullBag = "a full bag with nothing to send";
const char* const kNoMaterial = "an expansion material that never drops";
const char* const kHopelessOrders = "orders that no open factory line can fill";

// Bumped at every look at the tower and every tap: what is worked out from the tower below is
// kept until then, since the tower changes only by a tap or between two looks.
unsigned long long gView = 0;
// Bumped by every new bot: nothing worked out in an earlier run is kept.
unsigned long long gRun = 0;

// The caches below follow this pattern. `seen` starts at a value that gView does not reach in
// practice, so the first call computes, and later calls in the same view return the kept value.
int bagLeft() {
    static unsigned long long seen = ~0ULL;
    static int left = 0;
    if (seen != gView) {
        left = rules::bagLeftSpace(rules::State::current());
        seen = gView;
    }
    return left;
}

// With `workingOnly`, factories under construction or not yet activated are left out. The cast
// relies on a floor of FloorTypeFactory being a FactoryInfo.
std::vector<FactoryInfo*> listFactories(bool workingOnly) {
    std::vector<FactoryInfo*> list;
    for (BaseFloorInfo* floor : Models::building->getFloors()) {
        if (floor->getType() != FloorTypeFactory) {
            continue;
        }
        if (workingOnly && (!floor->isActivated() || floor->isBuilding())) {
            continue;
        }
        list.push_back(static_cast<FactoryInfo*>(floor));
    }
    return list;
}

// Keeps one list for each value of the flag. The result is a copy, so a caller can tap inside its
// loop: the tap makes the cached list stale, but not the one being walked.
std::vector<FactoryInfo*> factories(bool workingOnly) {
    static unsigned long long seen[2] = {~0ULL, ~0ULL};
    static std::vector<FactoryInfo*> lists[2];
    const int which = workingOnly ? 1 : 0;
    if (seen[which] != gView) {
        lists[which] = listFactories(workingOnly);
        seen[which] = gView;
    }
    return lists[which];
}

int activatedFactories() {
    static unsigned long long seen = ~0ULL;
    static int count = 0;
    if (seen != gView) {
        count = Models::building->getFloorCount(FloorTypeFactory, true);
        seen = gView;
    }
    return count;
}

// The comparison is strict: goods with an unlock of 3 need four activated factories, and with 0
// they need one. A line without goods counts as closed.
bool lineOpen(FactoryInfo* factory, unsigned line) {
    GoodsConfigure* goods = factory->getLineGoods(line);
    return goods != nullptr && goods->unlock < activatedFactories();
}

// Bumped when the working factories or the count of activated ones change: which goods the
// tower can make, and on which line, is kept until then.
unsigned long long shapeVersion() {
    static unsigned long long seen = ~0ULL;
    static unsigned long long version = 0;
    static std::vector<FactoryInfo*> working;
    static int active = -1;
    static unsigned long long run = ~0ULL;
    if (seen != gView) {
        seen = gView;
        // Factories of a new tower may lie at the addresses of old ones, so a new run forgets the
        // list. The count of -1 matches no real count and forces a new version below.
        if (run != gRun) {
            run = gRun;
            working.clear();
            active = -1;
        }
        const std::vector<FactoryInfo*> now = factories(true);
        const int activeNow = activatedFactories();
        // The count is compared as well as the list because lineOpen() depends on it: a change
        // there can open a line in a factory that was already working.
        if (now != working || activeNow != active) {
            working = now;
            active = activeNow;
            ++version;
        }
    }
    return version;
}

// The first working line for each goods, by the factories' order.
const std::map<unsigned, std::pair<FactoryInfo*, unsigned>>& linesByGoods() {
    // Lines are listed whether or not they are unlocked. Callers that need an open line ask
    // lineOpen() themselves.
    static unsigned long long seen = ~0ULL;
    static std::map<unsigned, std::pair<FactoryInfo*, unsigned>> lines;
    if (seen != shapeVersion()) {
        seen = shapeVersion();
        lines.clear();
        for (FactoryInfo* factory : factories(true)) {
            for (unsigned line = 0; line < factory->getLineCount(); ++line) {
                if (GoodsConfigure* goods = factory->getLineGoods(line); goods != nullptr) {
                    // emplace leaves an existing key alone, which is what lets the earliest
                    // factory keep the goods.
                    lines.emplace(goods->id, std::make_pair(factory, line));
                }
            }
        }
    }
    return lines;
}

// The open products the working factories make from crates alone.
const std::vector<unsigned>& openFirstTier() {
    static unsigned long long seen = ~0ULL;
    static std::vector<unsigned> list;
    if (seen != shapeVersion()) {
        seen = shapeVersion();
        list.clear();
        GoodsConfigure* crates = Configures::getBasicGoods();
        for (FactoryInfo* factory : factories(true)) {
            for (unsigned line = 0; line < factory->getLineCount(); ++line) {
                GoodsConfigure* goods = factory->getLineGoods(line);
                // A recipe without inputs passes too, since all_of holds for an empty range.
                const bool firstTier =
                    goods != nullptr && crates != nullptr &&
                    std::all_of(goods->material.begin(), goods->material.end(),
                                [crates](const auto& input) { return input.first == crates->id; });
                if (firstTier && lineOpen(factory, line)) {
                    list.push_back(goods->id);
                }
            }
        }
    }
    return list;
}

// A null result tells expand(), upgrade() and workOutStuckConditions() that nothing is left to
// decorate and the tower has to grow first.
RoughInfo* firstRough() {
    for (BaseFloorInfo* floor : Models::building->getFloors()) {
        if (floor->getType() == FloorTypeRough) {
            return static_cast<RoughInfo*>(floor);
        }
    }
    return nullptr;
}

// The decorations the floor list offers now: records with a floor of their kind still to
// build, each with the coins it costs and whether the activated factories unlock it.
struct Choice {
    FloorConfigure* record = nullptr;
    int cost = 0;
    bool unlocked = false;
};

// Floors of each record in the tower, decorated or not.
int floorsOf(FloorConfigure* record) {
    static unsigned long long seen = ~0ULL;
    static std::map<FloorConfigure*, int> counts;
    if (seen != gView) {
        counts.clear();
        for (BaseFloorInfo* floor : Models::building->getFloors()) {
            // Floors are grouped by the address of their record, so two floors count together only
            // when they share the same record object.
            ++counts[floor->getConfigure()];
        }
        seen = gView;
    }
    auto found = counts.find(record);
    return found != counts.end() ? found->second : 0;
}

std::vector<Choice> floorChoices() {
    static unsigned long long seen = ~0ULL;
    static std::vector<Choice> list;
    if (seen == gView) {
        return list;
    }
    seen = gView;
    list.clear();
    const auto active = static_cast<unsigned>(activatedFactories());
    for (const FactoryChoice& choice : Models::building->getFactoryChoices()) {
        FloorConfigure* record = choice.configure;
        // The floors already present give the index of the next one: with two in the tower, slot 2
        // holds the unlock count and the price of the third. A record whose buildUnlock has just
        // two entries is then used up and is not offered.
        const int n = floorsOf(record);
        if (n < 0 || static_cast<std::size_t>(n) >= record->buildUnlock.size()) {
            continue;
        }
        const auto slot = static_cast<std::size_t>(n);
        // A slot without a price costs 0. Unlike lineOpen(), the unlock test here includes
        // equality, so a requirement of 3 is met by three activated factories.
        list.push_back({record, slot < record->cost.size() ? record->cost[slot] : 0,
                        active >= record->buildUnlock[slot]});
    }
    return list;
}

// Waiting jobs plus the one in production. Callers compare the number before and after a StartJob
// to learn whether the rules accepted it.
int jobsOf(FactoryInfo* factory) {
    return factory->getWaitingGoodsCount() + (factory->getStockingGoods() != nullptr ? 1 : 0);
}

// Puts different rewards on one scale so that sendBestOrder() can rank them: 5 diamonds are worth
// 200 and beat 150 coins, while 6 letters are worth 180. Other kinds count 50 whatever their
// number, and an order without a reward counts 0.
int orderValue(OrderInfo* order) {
    OrderRewardNode* reward = order->getReward();
    if (reward == nullptr) {
        return 0;
    }
    switch (reward->getItemType()) {
        case BazaariumItemCoin:
            return reward->count;
        case BazaariumItemDiamond:
            return reward->count * 40;
        case BazaariumItemLetter:
            return reward->count * 30;
        default:
            return 50;
    }
}

// An order in another state is not ready even if the bag holds its goods. A generated order that
// asks for nothing is ready at once.
bool ready(OrderInfo* order) {
    if (!order->hasState(OrderStateGenerated)) {
        return false;
    }
    for (const auto& [key, count] : order->getGoods()) {
        if (Models::user->getGoodsCount(key) < count) {
            return false;
        }
    }
    return true;
}

bool anyOrderInState(OrderStates state) {
    for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
        if (Models::order->getOrder(static_cast<unsigned>(i))->hasState(state)) {
            return true;
        }
    }
    return false;
}

// Whether an open order asks for the goods itself.
bool wantedByOrder(const GoodsConfigure* goods) {
    // The null test sits in the loop condition, so a line without goods gives false without
    // looking at an order.
    for (std::size_t i = 0; goods != nullptr && i < Models::order->getOrderCount(); ++i) {
        OrderInfo* order = Models::order->getOrder(static_cast<unsigned>(i));
        if (order->hasState(OrderStateGenerated) && order->getGoods().count(goods->id) != 0) {
            return true;
        }
    }
    return false;
}

// Whether some working factory has an open line for the goods, and for every input of its
// recipe down to the crates.
bool makeable(unsigned goods, int depth = 0) {
    static unsigned long long seen = ~0ULL;
    static std::map<unsigned, bool> known;
    // Answers are kept by shapeVersion() rather than by view, because they depend on the working
    // factories and their open lines and not on what the bag holds.
    if (seen != shapeVersion()) {
        known.clear();
        seen = shapeVersion();
    }
    if (auto it = known.find(goods); it != known.end()) {
        return it->second;
    }
    const bool result = [&] {
        GoodsConfigure* basic = Configures::getBasicGoods();
        // Crates end the recursion: they count as available without a line that makes them.
        if (basic != nullptr && goods == basic->id) {
            return true;
        }
        for (FactoryInfo* factory : factories(true)) {
            for (unsigned line = 0; line < factory->getLineCount(); ++line) {
                GoodsConfigure* made = factory->getLineGoods(line);
                if (made == nullptr || made->id != goods || !lineOpen(factory, line)) {
                    continue;
                }
                // The first open line for the goods decides. From depth 4 on, an open line is
                // enough and its inputs are no longer followed, which bounds the recursion even if
                // recipes should refer to each other in a circle.
                return depth >= 4 || std::all_of(made->material.begin(), made->material.end(),
                                                 [depth](const auto& in) {
                                                     return makeable(in.first, depth + 1);
                                                 });
            }
        }
        return false;
    }();
    known[goods] = result;
    return result;
}

}  // namespace

// The seed is mixed with a constant, so these draws differ from those of a like generator started
// with the plain seed. The same seed still gives the same play.
Bot::Bot(Strategy strategy, std::uint64_t seed, Hooks hooks)
    : strategy_(strategy), draws_(seed ^ 0x9e3779b97f4a7c15ULL), hooks_(std::move(hooks)) {
    // Both counters have to move: gRun drops what is kept across views, such as the factory list
    // and the crate cap, and gView drops the readings of a single view.
    ++gRun;
    ++gView;
    // Collection orders pay once the player takes the collectibles, as the order box does.
    NotificationManager::getInstance()->observe<OrderStatus::OrderFinished>(
        [](OrderFactoryInfo*, FinishedOrderHandle* handle) {
            // The handle is tested both as a pointer and for what it holds before it is used.
            // Orders of other types are left alone here.
            if (handle != nullptr && *handle && (*handle)->getType() == OrderTypeCollection) {
                rules::State state = rules::State::current();
                rules::creditCollectionOrder(state, **handle);
            }
        },
        this, PriorityLevel3);
}

// The observer was registered under `this`, and the notification manager is a singleton. Left in
// place, the handler would stay on after the bot, and with a second bot it would run twice for one
// finished order.
Bot::~Bot() {
    NotificationManager::getInstance()->removeObserver(this);
}

// The three conditions about the floor list count as dead ends. A full bag, a missing material and
// unfillable orders are reported as conditions too, but give false here.
bool Bot::isRuleDeadEnd(const std::string& name) {
    return name == kEmptyFloorList || name == kLockedFloorList || name == kUnaffordableFloor;
}

// The source name stands while the tap runs and falls back to "other" afterwards. Calls must not
// be nested, because the inner one would reset the name for the rest of the outer. The action is
// counted even when the rules refuse the tap, and act() uses that count to tell an idle look from
// a busy one.
void Bot::with(const std::string& source, const std::function<void()>& tap) {
    source_ = source;
    tap();
    ++gView;
    ++actions_;
    source_ = "other";
}

// ---- the tutorial -----------------------------------------------------------------------------

void Bot::playTutorial() {
    ++gView;
    // A tap every two seconds, as the guide's cards are read.
    const auto tap = [this](const std::string& source, const std::function<void()>& action) {
        with(source, action);
        hooks_.tick(2);
        // The tick moves the clock after with() has bumped the view, so readings need a second
        // bump.
        ++gView;
    };
    RoughInfo* rough = firstRough();
    std::vector<Choice> choices = floorChoices();
    if (rough != nullptr && !choices.empty()) {
        // The number is kept because decorating can put another object in this place. From here on
        // the floor is fetched by number instead of through `rough`.
        const unsigned number = rough->getNumber();
        tap("other", [&] { execute(rules::Decorate{number, choices.front().record}); });
        BaseFloorInfo* shop = Models::building->getFloor(number);
        if (shop != nullptr && shop->isBuilding()) {
            hooks_.price("quick_build", rules::fastBuildPrice(*shop));
            tap("quick_build", [&] { execute(rules::FastBuild{number}); });
        }
        tap("other", [&] { execute(rules::ActivateFloor{Models::building->getFloor(number)}); });
        auto* factory = dynamic_cast<FactoryInfo*>(Models::building->getFloor(number));
        if (factory != nullptr) {
            for (int i = 0; i < 4; ++i) {
                tap("other", [&] { execute(rules::StartJob{factory, 0}); });
            }
            // The price is read while the job still runs, since finishing it may remove it from
            // production.
            if (StockingGoodsInfo* job = factory->getStockingGoods()) {
                hooks_.price("finish_now", job->getFastStockNeedDiamond());
            }
            tap("finish_now", [&] { execute(rules::FinishJob{factory}); });
            if (!factory->getStockedGoods().empty()) {
                const unsigned key = factory->getStockedGoods().begin()->first;
                tap("other", [&] {
                    // Taking goods needs both rules in this order and within one tap. The key is
                    // read beforehand, while the goods still lie on the floor of the factory.
                    execute(rules::CollectGoods{factory, std::nullopt});
                    execute(rules::CompleteCollect{factory, key});
                });
            }
        }
    }
    if (Models::order->getOrderCount() > 0 && ready(Models::order->getOrder(0))) {
        tap("other", [&] { execute(rules::SendOrder{0}); });
        hooks_.orderSent();
        // One second more than the longest sending time, so that the order is back before the
        // receipt is tapped.
        hooks_.tick(Configures::system->sendingOrderMaxTime + 1);
        ++gView;
        tap("orders", [&] { execute(rules::ReceiptOrder{0}); });
    }
    if (HallInfo* hall = Models::building->getHall()) {
        if (BedInfo* bed = hall->getBed(0); bed != nullptr && bed->hasState(BedStateEmpty)) {
            tap("recruit", [&] { execute(rules::Recruit{hall, 0, EmployTypeNormal}); });
            hooks_.tick(Configures::system->residentEmployWaitingSec + 1);
            ++gView;
        }
        // After the wait, recruit() can take a candidate and seatResidents() can give the new
        // resident a line.
        recruit();
        seatResidents();
        hooks_.tick(2);
        ++gView;
    }
    // Reached whichever of the steps above were possible, so the guide ends even when the tower
    // offered no floor, order or bed.
    Controllers::system->guideFinish();
}

// ---- one look at the tower -------------------------------------------------------------------

bool Bot::act() {
    // Time may have passed or the game may have changed since the last look, so no reading is
    // carried over.
    ++gView;
    if (strategy_ == Strategy::Random) {
        std::vector<Step> steps = legalSteps();
        if (steps.empty()) {
            return false;
        }
        std::uniform_int_distribution<std::size_t> pick(0, steps.size() - 1);
        // One step is run and the rest are thrown away, so the factory pointers they captured do
        // not outlive this look.
        return steps[pick(draws_)]();
    }
    // A look at a tower that has not changed since a look that tapped nothing taps nothing
    // again: the greedy player and the person decide from what the tower shows alone.
    const bool fromTower =
        skipUnchanged_ && (strategy_ == Strategy::Greedy || strategy_ == Strategy::Person);
    // The payer is left out of the skipping because the weekly purchase depends on the clock,
    // which the signature does not hold.
    if (fromTower) {
        lookSignature(lookNow_);
    }
    // A skip needs a strategy that decides from the tower, a last full look without a tap, and an
    // equal signature.
    skipped_ = fromTower && idleValid_ && lookNow_ == idleSignature_;
    if (skipped_) {
        return false;
    }
    const int before = actions_;
    const bool forward = strategy_ == Strategy::Person ? actAsPerson() : actGreedy();
    // Any tap, even a refused one, raises actions_ and makes the next look a full one. An idle
    // look leaves its signature behind, and the swap keeps both buffers for reuse.
    idleValid_ = fromTower && actions_ == before;
    if (idleValid_) {
        idleSignature_.swap(lookNow_);
    }
    return forward;
}

// The return value tells whether something moved forward, which is more than whether something was
// tapped: a look that merely collects goods gives false.
bool Bot::actGreedy() {
    // Taking what is there is no step forward by itself; making, sending, building and
    // hiring are.
    receiveOrders();
    collect();
    claimAchievements();
    elevator();
    bool forward = false;
    // The call stands on the left so that it runs whatever `forward` already is. With the operands
    // swapped, the first success would keep the later steps from running.
    forward = activateFloors() || forward;
    forward = sendBestOrder() || forward;
    forward = expand() || forward;
    forward = decorate(strategy_ == Strategy::Payer) || forward;
    forward = upgrade() || forward;
    forward = buyBeds() || forward;
    forward = recruit() || forward;
    forward = seatResidents() || forward;
    // Kept for cancelHopelessOrders(), which treats a half-full bag as a problem only when no shop
    // could start a job in this look.
    produced_ = produce();
    forward = produced_ || forward;
    forward = buyPlaces() || forward;
    forward = hurryLongWaits() || forward;
    if (strategy_ == Strategy::Payer) {
        forward = payerExtras() || forward;
    }
    // Comes last, once sending and production have had their chance, so an order is given up on
    // the state that these steps leave behind.
    cancelHopelessOrders();
    return forward;
}

bool Bot::receiveOrders() {
    bool any = false;
    for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
        const auto index = static_cast<unsigned>(i);
        if (Models::order->getOrder(index)->hasState(OrderStateSent)) {
            with("orders", [&] { execute(rules::ReceiptOrder{index}); });
            // The reward is reported after the tap, with a count of 1 for each order received.
            hooks_.event("reward", 1);
            any = true;
        }
    }
    return any;
}

bool Bot::collect() {
    bool any = false;
    // All factories are visited, not just the working ones, so nothing is left lying on a floor
    // that is not active.
    for (FactoryInfo* factory : factories(false)) {
        // The loop ends when the floor is empty, so it depends on each CollectStuff taking at
        // least one item away.
        while (!factory->getDroppedStuff().empty()) {
            with("other", [&] { execute(rules::CollectStuff{factory, std::nullopt}); });
            hooks_.event("reward", 1);
            any = true;
        }
        // The room is read again on each pass, because the tap bumps the view. A full bag leaves
        // the remaining goods on the factory floor for a later look.
        while (!factory->getStockedGoods().empty() && bagLeft() >= 1) {
            const unsigned key = factory->getStockedGoods().begin()->first;
            with("other", [&] {
                execute(rules::CollectGoods{factory, std::nullopt});
                execute(rules::CompleteCollect{factory, key});
            });
            hooks_.event("reward", 1);
            any = true;
        }
    }
    return any;
}

bool Bot::claimAchievements() {
    bool any = false;
    for (const auto& entry : Models::user->getAchievements()) {
        AchievementInfo* achievement = entry.second;  // a lambda below captures it
        // An achievement can be reached again right after a claim, hence the loop. The guard ends
        // it after 100 claims if the state does not change.
        for (int guard = 0; guard < 100 && achievement->getState() == AchievementReached; ++guard) {
            with("achievements", [&] { execute(rules::ClaimAchievement{achievement}); });
            hooks_.event("reward", 1);
            any = true;
        }
    }
    return any;
}

bool Bot::elevator() {
    ElevatorInfo* lift = Models::building->getElevator();
    if (lift == nullptr || lift->getState() != ElevatorOffered) {
        return false;
    }
    BaseFloorInfo* target =
        Models::building->getFloor(static_cast<unsigned>(lift->getTargetFloor()));
    // The target is checked before the passenger is accepted, so a ride to a missing floor is not
    // begun.
    if (target == nullptr) {
        return false;
    }
    // The whole ride runs as one tap: it counts as one action, and its four rules share the source
    // "elevator".
    with("elevator", [&] {
        execute(rules::AcceptPassenger{});
        execute(rules::DeliverPassenger{target->getNumber()});
        execute(rules::RewardPassenger{});
        execute(rules::EndPassenger{});
    });
    hooks_.event("reward", 1);
    return true;
}

bool Bot::activateFloors() {
    bool any = false;
    for (BaseFloorInfo* floor : Models::building->getFloors()) {
        const unsigned type = floor->getType();
        // A floor that is neither active nor under construction waits for its opening. The type
        // test leaves out rough floors, which have to be decorated first.
        if (!floor->isActivated() && !floor->isBuilding() &&
            (type == FloorTypeFactory || type == FloorTypeHall)) {
            with("other", [&] { execute(rules::ActivateFloor{floor}); });
            hooks_.event("floor", static_cast<int>(floor->getNumber()));
            any = true;
            break;  // the collection room may have joined the list
        }
    }
    return any;
}

bool Bot::sendBestOrder() {
    // One order is on its way at a time, so nothing is chosen while another is being sent.
    if (anyOrderInState(OrderStateSending)) {
        return false;
    }
    int best = -1;
    int bestValue = -1;
    for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
        OrderInfo* order = Models::order->getOrder(static_cast<unsigned>(i));
        // The strict comparison keeps the earlier of two equal orders. Starting from -1 lets an
        // order worth 0 be chosen as well.
        if (ready(order) && orderValue(order) > bestValue) {
            best = static_cast<int>(i);
            bestValue = orderValue(order);
        }
    }
    if (best < 0) {
        return false;
    }
    const auto index = static_cast<unsigned>(best);
    with("other", [&] { execute(rules::SendOrder{index}); });
    // The state of the order tells whether the rules accepted the tap; without that, neither the
    // hook nor the caller hears of a sent order.
    if (Models::order->getOrder(index)->hasState(OrderStateSending)) {
        hooks_.orderSent();
        return true;
    }
    return false;
}

bool Bot::upgrade() {
    bool any = false;
    // A factory's next level waits for a count of floors: counted once for the look.
    const auto floorsNow = static_cast<unsigned>(
        std::max(0, Models::building->getFloorCount(FloorTypeFactory, false)));
    for (FactoryInfo* factory : factories(true)) {
        // The tests are made afresh for each factory, so an upgrade that used up what the next one
        // needs keeps that next one waiting.
        if (!factory->isFullLevel() && floorsNow >= factory->getUpgradeNeedFloorCount() &&
            factory->isAbleToUpgrade()) {
            with("other", [&] { execute(rules::UpgradeFactory{factory}); });
            any = true;
        }
    }
    // The materials go to the next expansion first when the tower has no rough floor left.
    const bool expansionWaits =
        firstRough() == nullptr && Models::building->getNextExpand() != nullptr;
    // The bag and the warehouse are left as they are here, and the result speaks for the factories
    // alone.
    if (expansionWaits) {
        return any;
    }
    UserInfo* user = Models::user;
    if (user->isBagAbleToUpgrade()) {
        with("other", [&] { execute(rules::UpgradeBag{}); });
        any = true;
    }
    if (user->isWarehouseAbleToUpgrade()) {
        with("other", [&] { execute(rules::UpgradeWarehouse{}); });
        any = true;
    }
    return any;
}

// Fills the first rough floor, one at a time: nothing is started while another floor is being
// built. With `coverLack` a price somewhat above the coins is accepted too.
bool Bot::decorate(bool coverLack) {
    if (Models::building->hasBuildingFloor()) {
        return false;
    }
    RoughInfo* rough = firstRough();
    if (rough == nullptr) {
        return false;
    }
    const unsigned number = rough->getNumber();
    const int coins = Models::user->getCoin();
    // The first unlocked and affordable choice is taken, in the order of the floor list and not by
    // price.
    for (const Choice& choice : floorChoices()) {
        if (!choice.unlocked) {
            continue;
        }
        // A payer covers the last fifth of the price with diamonds.
        const bool affordable = choice.cost <= coins || (coverLack && choice.cost * 4 <= coins * 5);
        // With 80 coins, a payer accepts a price of 100, since 400 <= 400, but not 101, since 404
        // > 400.
        if (!affordable) {
            continue;
        }
        // The source tells a purchase paid from the player's own coins from one that runs into a
        // shortage.
        with(choice.cost <= coins ? "other" : "shortage", [&] {
            execute(rules::Decorate{number, choice.record});
        });
        BaseFloorInfo* floor = Models::building->getFloor(number);
        // Success shows in the tower: the floor with this number is no longer rough.
        if (floor != nullptr && floor->getType() != FloorTypeRough) {
            if (floor->isBuilding()) {
                hooks_.price("quick_build", rules::fastBuildPrice(*floor));
            }
            hooks_.event("decorate", static_cast<int>(choice.record->id));
            return true;
        }
        // A refusal ends the attempt for this look; further choices are not tried.
        return false;
    }
    return false;
}

// The tower grows only when no rough floor is left and every material of the next expansion is
// there in full. Success is judged by the number of floors, which is also the value given to the
// hook.
bool Bot::expand() {
    BuildingExpandConfigure* next = Models::building->getNextExpand();
    if (next == nullptr || firstRough() != nullptr) {
        return false;
    }
    for (const auto& [stuff, count] : next->expandStuff) {
        if (Models::user->getStuffCount(stuff) < count) {
            return false;
        }
    }
    const std::size_t before = Models::building->getFloors().size();
    with("other", [&] { execute(rules::Expand{next}); });
    if (Models::building->getFloors().size() > before) {
        hooks_.event("expand", static_cast<int>(Models::building->getFloors().size()));
        return true;
    }
    return false;
}

// Everything the shortfall is worked out from: the open orders, the bag, what the factories
// hold and make, their levels and workers, and which lines the tower has. Two equal signatures
// give the same shortfall, so a look whose signature has not changed reuses it.
// Written into `sign`, whose buffer is kept from look to look.
static void shortfallSignature(std::vector<long long>& sign) {
    sign.clear();
    // Stands for the set of lines and which of them are open. It also changes with a new run, so a
    // signature from an earlier tower does not match.
    sign.push_back(static_cast<long long>(shapeVersion()));
    UserInfo* user = Models::user;
    sign.push_back(user->getBag() != nullptr ? user->getBag()->storage : -1);
    for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
        OrderInfo* order = Models::order->getOrder(static_cast<unsigned>(i));
        // The state goes in as 1 or 0 because the shortfall asks only whether an order is
        // generated. lookSignature() adds the exact state.
        sign.push_back(order->hasState(OrderStateGenerated) ? 1 : 0);
        if (order->hasState(OrderStateGenerated)) {
            for (const auto& [key, count] : order->getGoods()) {
                sign.push_back(key);
                sign.push_back(count);
            }
        }
        sign.push_back(-1);
    }
    for (const auto& [key, count] : user->getGoods()) {
        sign.push_back(key);
        sign.push_back(count);
    }
    sign.push_back(-2);
    for (FactoryInfo* factory : factories(false)) {
        sign.push_back(factory->getLevel());
        if (StockingGoodsInfo* job = factory->getStockingGoods()) {
            sign.push_back(job->getGoods()->id);
            sign.push_back(job->getCount());
        }
        // The negative marks keep neighbouring lists apart. Two units of goods 5 in production
        // give 5, 2, -3, -4, while the same job still waiting gives -3, 5, 2, -4. Without marks
        // both would read 5, 2.
        sign.push_back(-3);
        for (unsigned slot = 0; slot < factory->getGridSize(); ++slot) {
            if (StockingGoodsInfo* job = factory->getWaitingGoods(slot)) {
                sign.push_back(job->getGoods()->id);
                sign.push_back(job->getCount());
            }
        }
        sign.push_back(-4);
        for (const auto& [key, goods] : factory->getStockedGoods()) {
            // The identifier alone is enough, since each stocked entry counts as one unit in
            // workOutShortfall().
            sign.push_back(goods->id);
        }
        sign.push_back(-5);
        for (unsigned line = 0; line < factory->getLineCount(); ++line) {
            ResidentInfo* worker = factory->getResident(line);
            // The address of the worker's record serves as an identity: it is compared for
            // equality and not read through.
            sign.push_back(reinterpret_cast<std::intptr_t>(
                worker != nullptr ? worker->getConfigure() : nullptr));
        }
        sign.push_back(-6);
    }
}

// Crates beyond what the dearest job of the tables takes change no decision.
static long long crateCap() {
    GoodsConfigure* crates = Configures::getBasicGoods();
    if (crates == nullptr || Configures::goods == nullptr || Configures::floors == nullptr) {
        return 0;
    }
    std::size_t levels = 1;
    for (const auto& [id, record] : *Configures::floors) {
        // The longest buildUnlock list is taken as the highest factor by which a job's crates can
        // be multiplied.
        levels = std::max(levels, record.buildUnlock.size());
    }
    int most = 0;
    for (const auto& [id, goods] : *Configures::goods) {
        auto input = goods.material.find(crates->id);
        most = std::max(most, input != goods.material.end() ? input->second : 0);
    }
    // If the dearest recipe takes 10 crates and the longest list has 5 entries, the cap is 51.
    // Holding 60 or 70 crates then gives the same signature, so new crates alone do not cause a
    // full look.
    return static_cast<long long>(most) * static_cast<long long>(levels) + 1;
}

// Starts from the shortfall signature and adds what the other steps look at. Anything that a
// decision of the greedy player or the person comes to depend on has to be entered here as well,
// or act() could skip a look that had something to do.
void Bot::lookSignature(std::vector<long long>& sign) const {
    shortfallSignature(sign);
    UserInfo* user = Models::user;
    BuildingInfo* tower = Models::building;
    GoodsConfigure* crates = Configures::getBasicGoods();
    static unsigned long long capRun = ~0ULL;
    static long long cap = 0;
    // The cap depends on the tables alone, so it is worked out once for each run and not at every
    // look.
    if (capRun != gRun) {
        capRun = gRun;
        cap = crateCap();
    }
    sign.insert(sign.end(),
                {user->getCoin(), user->getDiamond(), user->getLetter(),
                 crates != nullptr ? std::min<long long>(user->getGoodsCount(crates->id), cap) : 0,
                 reinterpret_cast<std::intptr_t>(user->getBag()),
                 reinterpret_cast<std::intptr_t>(user->warehouse), -7});
    for (const auto& [key, count] : user->getStuff()) {
        sign.push_back(key);
        sign.push_back(count);
    }
    sign.push_back(-8);
    for (const auto& [type, achievement] : user->getAchievements()) {
        sign.push_back(achievement->getState());
    }
    for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
        sign.push_back(Models::order->getOrder(static_cast<unsigned>(i))->getState());
    }
    ElevatorInfo* lift = tower->getElevator();
    sign.push_back(lift != nullptr ? lift->getState() : -1);
    sign.push_back(lift != nullptr ? lift->getTargetFloor() : -1);
    sign.push_back(reinterpret_cast<std::intptr_t>(tower->getConfigure()));
    sign.push_back(reinterpret_cast<std::intptr_t>(tower->getNextExpand()));
    for (BaseFloorInfo* floor : tower->getFloors()) {
        sign.push_back(reinterpret_cast<std::intptr_t>(floor->getConfigure()));
        // The type is shifted by two bits to make room for the two flags: type 3, activated and
        // not under construction, gives 3 * 4 + 2 = 14. No two combinations share a number.
        sign.push_back(floor->getType() * 4 + (floor->isActivated() ? 2 : 0) +
                       (floor->isBuilding() ? 1 : 0));
    }
    sign.push_back(-9);
    for (FactoryInfo* factory : factories(false)) {
        // Sizes are enough here, because collect() takes whatever lies there and asks only whether
        // something does.
        sign.push_back(static_cast<long long>(factory->getDroppedStuff().size()));
        sign.push_back(static_cast<long long>(factory->getCollectingGoods().size()));
        sign.push_back(static_cast<long long>(factory->getGridSize()));
    }
    sign.push_back(-10);
    for (const FactoryChoice& choice : tower->getFactoryChoices()) {
        sign.push_back(reinterpret_cast<std::intptr_t>(choice.configure));
        sign.push_back(choice.requirement);
    }
    sign.push_back(-11);
    if (HallInfo* hall = tower->getHall()) {
        for (unsigned i = 0; i < hall->getBedCount(); ++i) {
            BedInfo* bed = hall->getBed(i);
            // recruit() chooses by the state of the beds, so a bed whose waiting ends changes the
            // signature without any tap.
            sign.push_back(bed != nullptr ? bed->getState() : -1);
        }
    }
    sign.push_back(-12);
    for (const auto& [key, resident] : tower->getResidentMap()) {
        sign.push_back(key);
        // A resident without a job is what seatResidents() looks for, so gaining or losing one
        // shows here.
        sign.push_back(resident.hasJob() ? 1 : 0);
    }
    sign.push_back(-13);
    // Hurrying hangs on the time left, but only once the diamonds are there.
    if (user->getDiamond() >= plentifulDiamonds()) {
        for (BaseFloorInfo* floor : tower->getFloors()) {
            if (floor->isBuilding()) {
                // The price is entered instead of the time left, so the signature changes when the
                // price does and not with every second. A wait that is too short gives -1.
                sign.push_back(
                    floor->getLeftTime() >= kLongDecoration ? rules::fastBuildPrice(*floor) : -1);
            }
        }
        for (FactoryInfo* factory : factories(false)) {
            StockingGoodsInfo* job = factory->getStockingGoods();
            if (job != nullptr) {
                sign.push_back(job->getLeftTime() >= kLongJob ? job->getFastStockNeedDiamond()
                                                              : -1);
            }
        }
    }
}

// The result refers to a static map that a later call may fill anew. A caller that has tapped has
// to call again to see the change, as produce() does after each job.
const std::map<unsigned, int>& Bot::shortfall() const {
    static unsigned long long seen = ~0ULL;
    static std::vector<long long> signature;
    static std::map<unsigned, int> missing;
    if (seen != gView) {
        seen = gView;
        static std::vector<long long> now;
        shortfallSignature(now);
        // Two stages: within a view nothing is compared at all, and in a new view the full
        // calculation runs only if the signature differs. The swap keeps both buffers for the next
        // look.
        if (now != signature) {
            signature.swap(now);
            missing = workOutShortfall();
        }
    }
    return missing;
}

std::map<unsigned, int> Bot::workOutShortfall() const {
    UserInfo* user = Models::user;
    // What is asked for directly, before any inputs: the goods of all generated orders added up,
    // then the stock kept ahead.
    std::map<unsigned, int> direct;
    for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
        OrderInfo* order = Models::order->getOrder(static_cast<unsigned>(i));
        if (!order->hasState(OrderStateGenerated)) {
            continue;
        }
        for (const auto& [key, count] : order->getGoods()) {
            direct[key] += count;
        }
    }
    // While the bag is less than a third full, a few of every open product made from crates
    // alone are kept in stock: the shops work on while the player is away, and most recipes
    // start from them.
    BagConfigure* bag = user->getBag();
    // With a storage of 60, stock is kept ahead up to 19 goods in the bag, since 57 < 60, and no
    // longer at 20.
    if (bag != nullptr && static_cast<int>(user->getGoodsCount()) * 3 < bag->storage) {
        for (unsigned id : openFirstTier()) {
            // The larger of the two counts and not their sum: an order for 5 stays at 5, and goods
            // that no order wants are raised to 2.
            direct[id] = std::max(direct[id], kStockAhead);
        }
    }
    // Goods on the way: in production, waiting, and lying on the factory floors.
    std::map<unsigned, int> coming;
    for (FactoryInfo* factory : factories(false)) {
        if (StockingGoodsInfo* job = factory->getStockingGoods()) {
            coming[job->getGoods()->id] += job->getCount();
        }
        for (unsigned slot = 0; slot < factory->getGridSize(); ++slot) {
            if (StockingGoodsInfo* job = factory->getWaitingGoods(slot)) {
                coming[job->getGoods()->id] += job->getCount();
            }
        }
        for (const auto& [key, goods] : factory->getStockedGoods()) {
            coming[goods->id] += 1;
        }
    }
    // The demand for inputs is found by repetition. Each round works out what is missing, turns it
    // into jobs and adds their inputs to the direct demand. It ends when a round changes nothing.
    const auto& lines = linesByGoods();
    GoodsConfigure* basic = Configures::getBasicGoods();
    std::map<unsigned, int> wanted = direct;
    std::map<unsigned, int> missing;
    // Each round reaches one step deeper into the recipes. Six rounds are the limit, so the loop
    // also ends when the demand does not settle.
    for (int round = 0; round < 6; ++round) {
        missing.clear();
        for (const auto& [key, count] : wanted) {
            const int lack = count - user->getGoodsCount(key) - coming[key];
            // Crates stay out of the result, since they are the basic goods that production starts
            // from.
            if (lack > 0 && (basic == nullptr || key != basic->id)) {
                missing[key] = lack;
            }
        }
        // The inputs of what is missing, by the jobs of the line that makes it (a factory's
        // level multiplies both what a job takes and what it yields).
        std::map<unsigned, int> next = direct;
        for (const auto& [key, lack] : missing) {
            auto line = lines.find(key);
            if (line == lines.end()) {
                // Goods without a line stay in the result, but ask for no inputs because there is
                // no recipe to read them from.
                continue;
            }
            FactoryInfo* factory = line->second.first;
            const int perJob = std::max(1, static_cast<int>(factory->getLevel()));
            // Rounds up to whole jobs: lacking 3 units with 2 per job takes (3 + 2 - 1) / 2 = 2
            // jobs. If the line then takes 4 of an input for each job, 8 of it are added for the
            // next round.
            const int jobs = (lack + perJob - 1) / perJob;
            for (const auto& [input, count] : factory->getStockCost(line->second.second)) {
                next[input] += jobs * count;
            }
        }
        // Equal demand means that the missing goods just worked out already cover all their
        // inputs. `next` starts from the direct demand in each round, so earlier rounds do not add
        // up.
        if (next == wanted) {
            break;
        }
        wanted = std::move(next);
    }
    return missing;
}

int Bot::pendingUnits() const {
    static unsigned long long seen = ~0ULL;
    static int units = 0;
    if (seen != gView) {
        units = countPendingUnits();
        seen = gView;
    }
    return units;
}

// Counts units that have no place in the bag yet: lying on factory floors, in production and
// waiting. canMake() subtracts them so that room already spoken for is not promised twice.
int Bot::countPendingUnits() const {
    int units = 0;
    for (FactoryInfo* factory : factories(false)) {
        units += static_cast<int>(factory->getStockedGoods().size());
        if (StockingGoodsInfo* job = factory->getStockingGoods()) {
            units += job->getCount();
        }
        for (unsigned slot = 0; slot < factory->getGridSize(); ++slot) {
            if (StockingGoodsInfo* job = factory->getWaitingGoods(slot)) {
                units += job->getCount();
            }
        }
    }
    return units;
}

// Answers for one more job on this line at this moment: the line is open, a waiting place is free,
// the bag holds the inputs and will have room for the yield. It does not ask whether the goods are
// needed; that is up to produce().
bool Bot::canMake(FactoryInfo* factory, unsigned line) const {
    if (!lineOpen(factory, line) ||
        factory->getWaitingGoodsCount() >= static_cast<int>(factory->getGridSize())) {
        return false;
    }
    for (const auto& [key, count] : factory->getStockCost(line)) {
        if (Models::user->getGoodsCount(key) < count) {
            return false;
        }
    }
    // A fifth of the bag stays free for what the open orders ask for directly, so that inputs
    // made ahead never fill it with nothing to send.
    GoodsConfigure* made = factory->getLineGoods(line);
    BagConfigure* bag = Models::user->getBag();
    const bool keepsRoom = strategy_ != Strategy::Person;
    // The person plays without this reserve, and goods that an open order asks for may use the
    // reserved part.
    const int reserve = keepsRoom && bag != nullptr && !wantedByOrder(made) ? bag->storage / 5 : 0;
    // With a storage of 50 the reserve is 10. If 20 places are free and 6 units are pending, 4
    // remain, so a factory of level 3 may start and one of level 5 may not.
    return bagLeft() - pendingUnits() - reserve >= static_cast<int>(factory->getLevel());
}

bool Bot::produce() {
    bool any = false;
    const std::map<unsigned, int>* missing = nullptr;
    // Reads through the pointer when it is called, so it sees the current shortfall each time.
    const auto lackOf = [&missing](unsigned id) {
        auto found = missing->find(id);
        return found != missing->end() ? found->second : 0;
    };
    for (FactoryInfo* factory : factories(true)) {
        // A factory whose waiting places are all taken starts nothing: what is missing is
        // worked out only when one has room.
        if (factory->getWaitingGoodsCount() >= static_cast<int>(factory->getGridSize())) {
            continue;
        }
        if (missing == nullptr) {
            missing = &shortfall();
        }
        // Fills the waiting places of one factory job by job. The bound of 16 ends the loop even
        // if the factory keeps accepting.
        for (int guard = 0; guard < 16; ++guard) {
            int bestLine = -1;
            int bestLack = 0;
            for (unsigned line = 0; line < factory->getLineCount(); ++line) {
                GoodsConfigure* goods = factory->getLineGoods(line);
                // Starting from 0 with a strict comparison means that goods which are not missing
                // are not made, and that the earlier of two equally short lines wins.
                if (goods == nullptr || lackOf(goods->id) <= bestLack || !canMake(factory, line)) {
                    continue;
                }
                bestLine = static_cast<int>(line);
                bestLack = lackOf(goods->id);
            }
            if (bestLine < 0) {
                break;
            }
            const int before = jobsOf(factory);
            const auto line = static_cast<unsigned>(bestLine);
            with("other", [&] { execute(rules::StartJob{factory, line}); });
            // An unchanged number of jobs means the rules refused the tap. Another pass would
            // choose the same line again, so the factory is left.
            if (jobsOf(factory) == before) {
                break;
            }
            // The new job now counts as goods on the way and its inputs have left the bag, so the
            // next choice needs a fresh shortfall.
            missing = &shortfall();
            any = true;
        }
    }
    return any;
}

// Works in two parts: first it takes a candidate from each bed whose waiting is over, then it
// starts at most one new search.
bool Bot::recruit() {
    HallInfo* hall = Models::building->getHall();
    if (hall == nullptr) {
        return false;
    }
    bool any = false;
    for (unsigned i = 0; i < hall->getBedCount(); ++i) {
        BedInfo* bed = hall->getBed(i);
        if (bed == nullptr || !bed->hasState(BedStateEmployFinish)) {
            continue;
        }
        std::vector<ResidentInfo*> candidates = bed->getCandidates();
        unsigned best = 0;
        for (unsigned c = 1; c < candidates.size(); ++c) {
            // The highest level wins, and the first candidate stays when levels are equal.
            if (candidates[c]->getLevel() > candidates[best]->getLevel()) {
                best = c;
            }
        }
        if (!candidates.empty()) {
            with("other", [&] { execute(rules::TakeCandidate{bed, best}); });
            any = true;
        }
    }
    // A bed that is still searching, or holds candidates not yet taken, keeps a new search from
    // starting.
    if (hall->hasState(BedStateEmploying) || hall->hasState(BedStateEmployFinish)) {
        return any;
    }
    auto normal = Configures::recruit->find(EmployTypeNormal);
    // Without a record for the normal search the cost becomes INT_MAX, which in practice no number
    // of letters reaches.
    const int cost = normal != Configures::recruit->end() ? normal->second.cost : INT_MAX;
    for (unsigned i = 0; i < hall->getBedCount(); ++i) {
        BedInfo* bed = hall->getBed(i);
        if (bed == nullptr || !bed->hasState(BedStateEmpty)) {
            continue;
        }
        // Letters are used first even by a payer; the advanced search is for a payer who lacks
        // them and has at least 60 diamonds.
        const bool advanced = strategy_ == Strategy::Payer && Models::user->getDiamond() >= 60;
        if (Models::user->getLetter() >= cost) {
            with("recruit", [&] { execute(rules::Recruit{hall, i, EmployTypeNormal}); });
        } else if (advanced) {
            with("recruit", [&] { execute(rules::Recruit{hall, i, EmployTypeAdvanced}); });
        } else {
            break;
        }
        // The search counts as started only if the bed is no longer empty after the tap.
        any = any || !hall->getBed(i)->hasState(BedStateEmpty);
        break;
    }
    return any;
}

// Gives each resident without a job the first free open line, or better, the first one that makes
// the goods they are expert in.
bool Bot::seatResidents() {
    bool any = false;
    for (ResidentInfo* resident :
         Models::building->getResidents([](ResidentInfo* r) { return !r->hasJob(); })) {
        FactoryInfo* place = nullptr;
        unsigned placeLine = 0;
        bool expert = false;
        for (FactoryInfo* factory : factories(true)) {
            for (unsigned line = 0; line < factory->getLineCount(); ++line) {
                if (factory->getResident(line) != nullptr || !lineOpen(factory, line)) {
                    continue;
                }
                const bool match =
                    resident->getConfigure()->expertGoods != nullptr &&
                    resident->getConfigure()->expertGoods == factory->getLineGoods(line);
                // The first free line is a fallback. A matching line found later replaces it once,
                // and after that nothing does.
                if (place == nullptr || (match && !expert)) {
                    place = factory;
                    placeLine = line;
                    expert = match;
                }
            }
        }
        if (place == nullptr) {
            // The places do not depend on the resident, so when one finds no free line the others
            // would not either.
            break;
        }
        with("other", [&] { execute(rules::Seat{resident, place, placeLine}); });
        any = true;
    }
    return any;
}

bool Bot::buyPlaces() {
    // Free diamonds buy waiting places for the busiest factory, so that a long absence finds
    // more goods made.
    for (FactoryInfo* factory : factories(true)) {
        // Only a factory whose places are all taken and which has not reached the largest capacity
        // is considered.
        if (factory->getWaitingGoodsCount() < static_cast<int>(factory->getGridSize()) ||
            static_cast<int>(factory->getGridSize()) >= FactoryInfo::getMaxCapacity()) {
            continue;
        }
        const int price = factory->getUnlockGridCostDiamond();
        // A price of 0 or less is treated as no offer, not as a free place.
        if (price <= 0 || price > Models::user->getDiamond()) {
            continue;
        }
        const std::size_t before = factory->getGridSize();
        with("factory_slot", [&] { execute(rules::BuyFactorySlot{factory}); });
        // One attempt for each call. The grown grid tells whether the purchase went through.
        return factory->getGridSize() > before;
    }
    return false;
}

bool Bot::payerExtras() {
    bool any = false;
    const long long now = gameNow();
    PayPoint* pack = Configures::pay != nullptr ? Configures::pay->defaultDiamond : nullptr;
    // A negative time means no purchase yet, so the first one is made at once and later ones at
    // least a week apart. The time is stored before the tap, so an attempt that brings nothing
    // waits a week as well.
    if (pack != nullptr && (lastPurchase_ < 0 || now - lastPurchase_ >= kWeek)) {
        lastPurchase_ = now;
        with("purchase", [&] {
            Controllers::user->purchaseDiamond(pack);
            // The delivery happens inside the same tap, so the source is still "purchase" when the
            // store delivers.
            hooks_.deliverStore();
        });
        any = true;
    }
    for (BaseFloorInfo* floor : Models::building->getFloors()) {
        if (floor->isBuilding() && rules::fastBuildPrice(*floor) <= Models::user->getDiamond()) {
            with("quick_build", [&] { execute(rules::FastBuild{floor->getNumber()}); });
            any = true;
        }
    }
    for (FactoryInfo* factory : factories(true)) {
        StockingGoodsInfo* job = factory->getStockingGoods();
        // Jobs with more than 600 seconds left are finished, and 30 diamonds are held back: a
        // price of 12 needs 42 in hand. Building floors above are hurried without such a reserve.
        if (job != nullptr && job->getLeftTime() > 600 &&
            job->getFastStockNeedDiamond() + 30 <= Models::user->getDiamond()) {
            hooks_.price("finish_now", job->getFastStockNeedDiamond());
            with("finish_now", [&] { execute(rules::FinishJob{factory}); });
            any = true;
        }
    }
    return any;
}

void Bot::cancelHopelessOrders() {
    // A full bag with nothing to send: the order furthest from ready makes room for one that
    // may want what the bag holds.
    bool anyReady = false;
    int worst = -1;
    int worstLack = 0;
    for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
        OrderInfo* order = Models::order->getOrder(static_cast<unsigned>(i));
        anyReady = anyReady || ready(order);
        if (!order->hasState(OrderStateGenerated)) {
            continue;
        }
        int lack = 0;
        for (const auto& [key, count] : order->getGoods()) {
            // Clamping each kind at 0 keeps a surplus of one from hiding the lack of another:
            // wanting 5 and 3 while holding 9 and 1 gives a lack of 2.
            lack += std::max(0, count - Models::user->getGoodsCount(key));
        }
        if (lack > worstLack) {
            worst = static_cast<int>(i);
            worstLack = lack;
        }
    }
    // The same when the bag is more than half full and no shop could start anything for them.
    BagConfigure* bag = Models::user->getBag();
    // With a storage of 40 the bag counts as crowded from 21 goods on, since 42 > 40, provided
    // that produce() started nothing in this look.
    const bool crowded = bag != nullptr &&
                         static_cast<int>(Models::user->getGoodsCount()) * 2 > bag->storage &&
                         !produced_;
    // An order on its way or still waiting may soon change the picture, so nothing is cancelled
    // then. At most one order is given up here in a look.
    if ((bagLeft() <= 0 || crowded) && !anyReady && worst >= 0 &&
        !anyOrderInState(OrderStateSending) && !anyOrderInState(OrderStateWaiting)) {
        with("other", [&] { execute(rules::CancelOrder{static_cast<unsigned>(worst)}); });
    }
    cancelUnfillableOrders();
}

void Bot::cancelUnfillableOrders() {
    // An order for goods no open line can make only blocks its slot: the player sends it away.
    for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
        OrderInfo* order = Models::order->getOrder(static_cast<unsigned>(i));
        if (!order->hasState(OrderStateGenerated) || ready(order)) {
            continue;
        }
        bool hopeless = false;
        for (const auto& [key, count] : order->getGoods()) {
            // Goods that the bag already holds in full do not make an order hopeless, even if no
            // line can make them any more.
            hopeless = hopeless || (Models::user->getGoodsCount(key) < count && !makeable(key));
        }
        if (hopeless) {
            with("other", [&] { execute(rules::CancelOrder{static_cast<unsigned>(i)}); });
        }
    }
}

// Offers the random player's moves as closures. The first ten are whole steps that may turn out to
// do nothing; those after them are single taps whose conditions are tested while the list is
// built.
std::vector<Bot::Step> Bot::legalSteps() {
    std::vector<Step> steps;
    // The step runs and then reports false, because taking what is there is no progress, just as
    // in actGreedy().
    steps.push_back([this] { return receiveOrders() && false; });
    steps.push_back([this] { return claimAchievements() && false; });
    steps.push_back([this] { return elevator() && false; });
    steps.push_back([this] { return activateFloors(); });
    steps.push_back([this] { return expand(); });
    steps.push_back([this] { return decorate(false); });
    steps.push_back([this] { return upgrade(); });
    steps.push_back([this] { return recruit(); });
    steps.push_back([this] { return seatResidents(); });
    steps.push_back([this] { return buyPlaces(); });
    for (FactoryInfo* factory : factories(false)) {
        if (!factory->getStockedGoods().empty() && bagLeft() >= 1) {
            steps.push_back([this, factory] {
                // The key is read when the step runs, not when it is listed.
                const unsigned key = factory->getStockedGoods().begin()->first;
                with("other", [&] {
                    execute(rules::CollectGoods{factory, std::nullopt});
                    execute(rules::CompleteCollect{factory, key});
                });
                hooks_.event("reward", 1);
                return false;
            });
        }
        if (!factory->getDroppedStuff().empty()) {
            steps.push_back([this, factory] {
                with("other", [&] { execute(rules::CollectStuff{factory, std::nullopt}); });
                hooks_.event("reward", 1);
                return false;
            });
        }
        if (!factory->isActivated() || factory->isBuilding()) {
            continue;
        }
        for (unsigned line = 0; line < factory->getLineCount(); ++line) {
            if (canMake(factory, line)) {
                steps.push_back([this, factory, line] {
                    const int before = jobsOf(factory);
                    with("other", [&] { execute(rules::StartJob{factory, line}); });
                    // Progress is reported only if the factory really holds more jobs than before.
                    return jobsOf(factory) > before;
                });
            }
        }
    }
    for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
        const auto index = static_cast<unsigned>(i);
        OrderInfo* order = Models::order->getOrder(index);
        if (ready(order) && !anyOrderInState(OrderStateSending)) {
            steps.push_back([this, index] {
                with("other", [&] { execute(rules::SendOrder{index}); });
                const bool sent = Models::order->getOrder(index)->hasState(OrderStateSending);
                if (sent) {
                    hooks_.orderSent();
                }
                return sent;
            });
        }
        // Any generated order can be cancelled, even one that is ready, so random play also covers
        // poor decisions.
        if (order->hasState(OrderStateGenerated)) {
            steps.push_back([this, index] {
                with("other", [&] { execute(rules::CancelOrder{index}); });
                return false;
            });
        }
    }
    return steps;
}

// ---- what can leave the player stuck ---------------------------------------------------------

std::vector<std::pair<std::string, bool>> Bot::stuckConditions() const {
    // A skipped look saw the tower of the last idle look, and so the same conditions.
    if (skipped_ && idleConditionsValid_) {
        return idleConditions_;
    }
    std::vector<std::pair<std::string, bool>> conditions = workOutStuckConditions();
    // Conditions are kept only for a full look that tapped nothing, since a tap could have changed
    // them. The flags are those of the latest act(), so this is to be called after each look for
    // the kept answer to belong to it.
    idleConditionsValid_ = idleValid_ && !skipped_;
    if (idleConditionsValid_) {
        idleConditions_ = conditions;
    }
    return conditions;
}

// Lists all six conditions in a fixed order, each with whether it holds now, so a caller can
// follow one of them from look to look.
std::vector<std::pair<std::string, bool>> Bot::workOutStuckConditions() const {
    std::vector<std::pair<std::string, bool>> conditions;
    BuildingInfo* tower = Models::building;
    UserInfo* user = Models::user;
    const bool rough = firstRough() != nullptr;
    // A floor under construction or waiting to be opened can still unlock choices, so locked
    // choices are no dead end while there is one.
    const bool pendingFloor =
        tower->hasBuildingFloor() || tower->getFloorCount([](BaseFloorInfo* floor) {
            return !floor->isActivated() &&
                   (floor->getType() == FloorTypeFactory || floor->getType() == FloorTypeHall);
        }) > 0;
    const std::vector<Choice> choices = floorChoices();
    conditions.emplace_back(kEmptyFloorList, rough && choices.empty());
    const bool anyUnlocked =
        std::any_of(choices.begin(), choices.end(), [](const Choice& c) { return c.unlocked; });
    conditions.emplace_back(kLockedFloorList,
                            rough && !choices.empty() && !anyUnlocked && !pendingFloor);
    // Stays at INT_MAX when nothing is unlocked; the test of `anyUnlocked` below keeps that case
    // from being reported as a price.
    int cheapest = INT_MAX;
    for (const Choice& choice : choices) {
        if (choice.unlocked) {
            cheapest = std::min(cheapest, choice.cost);
        }
    }
    // The price is compared with the most coins a player can hold and not with what is there now,
    // so saving longer would not help.
    conditions.emplace_back(kUnaffordableFloor,
                            rough && anyUnlocked && cheapest > UserInfo::kCoinMax);
    // An order on its way or waiting for its receipt still brings a change, so a full bag alone is
    // not reported.
    const bool nothingToSend =
        !anyOrderInState(OrderStateSending) && !anyOrderInState(OrderStateSent);
    bool anyReady = false;
    for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
        anyReady = anyReady || ready(Models::order->getOrder(static_cast<unsigned>(i)));
    }
    conditions.emplace_back(kFullBag, bagLeft() <= 0 && !anyReady && nothingToSend);
    bool materialMissing = false;
    // Materials matter only when no rough floor is left, since expand() does not act before that.
    if (!rough && tower->getNextExpand() != nullptr && tower->getConfigure() != nullptr) {
        const std::vector<int>& drops = tower->getConfigure()->stuffP;
        for (const auto& [stuff, count] : tower->getNextExpand()->expandStuff) {
            const int group = StuffConfigure::groupOf(stuff);
            // A material is at risk when its group has no chance above 0 in the tower's present
            // record. A group outside the list counts as not dropping.
            const bool drops_ = group >= 0 && static_cast<std::size_t>(group) < drops.size() &&
                                drops[static_cast<std::size_t>(group)] > 0;
            // A material that the player already has in the needed number raises no alarm, even if
            // it no longer drops.
            materialMissing = materialMissing || (user->getStuffCount(stuff) < count && !drops_);
        }
    }
    conditions.emplace_back(kNoMaterial, materialMissing);
    // Starts true only if there are orders at all. One order in another state, or one that can be
    // filled, is enough to clear it.
    bool allHopeless = Models::order->getOrderCount() > 0;
    bool anyGenerated = false;
    for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
        OrderInfo* order = Models::order->getOrder(static_cast<unsigned>(i));
        if (!order->hasState(OrderStateGenerated)) {
            allHopeless = false;
            continue;
        }
        anyGenerated = true;
        bool hopeless = false;
        for (const auto& [key, count] : order->getGoods()) {
            hopeless = hopeless || (user->getGoodsCount(key) < count && !makeable(key));
        }
        allHopeless = allHopeless && hopeless;
    }
    conditions.emplace_back(kHopelessOrders, anyGenerated && allHopeless);
    return conditions;
}

}  // namespace sim
