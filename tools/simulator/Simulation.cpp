/*
 * Plays the game's own modules under a simulated clock for a number of days and turns what happens
 * into hourly rows, events and pacing figures. Runner first installs the clock, random source,
 * tables, controllers and observers; then each session opens the game, lets the bot look and tap
 * while playSecond moves time on, and saves and closes it. Between sessions the clock simply
 * jumps. The engine, models, controllers and notification hub are shared globals, so runs must
 * follow one another, and tearDown has to clear them before the next begins.
 */
#include "Simulation.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include <rapidjson/document.h>

#include "Bot.h"
#include "ScratchDir.h"
#include "SimulatedHost.h"
#include "component/bridge/NativeInvoker.h"
#include "configures/Configures.h"
#include "controllers/AdsController.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "controllers/OrderController.h"
#include "controllers/SystemController.h"
#include "controllers/UserController.h"
#include "core/GameClock.h"
#include "core/GameRandom.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "engine/scene/Stage.h"
#include "models/BuildingInfo.h"
#include "models/ElevatorInfo.h"
#include "models/FactoryInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/UserInfo.h"

namespace sim {

// The order fixes the CSV columns and the summary's lines. "other" has to stay in both lists,
// since it takes the changes whose source is not listed.
const std::vector<std::string> kEarnSources = {"orders", "achievements", "elevator", "purchase",
                                               "other"};
const std::vector<std::string> kSpendSources = {
    "quick_build", "finish_now", "factory_slot", "recruit", "beds", "shortage", "other"};

namespace {

// The run starts on a fixed day at eight in the morning, so that every run sees the same dates.
constexpr long long kEpoch = 1700035200 + 8 * kHour;
// Director steps in one simulated second. The step length is TimerManager::kTick, set in
// resetEngine, so changing one without the other makes the game's timers drift from now_.
constexpr int kTicksPerSecond = 10;
// Seconds a player with nothing to tap waits before looking at the tower again.
constexpr long long kIdleLook = 2;

// Binary mode keeps the bytes of an enciphered save unchanged. A file that cannot be opened gives
// an empty string, which the callers have to catch.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Position in the level table, counted from 1, with 0 for unknown. Entries are matched by address,
// so `level` must point into Configures::building; a copy with equal contents would give 0.
int levelOrdinal(BuildingConfigure* level) {
    if (level == nullptr || Configures::building == nullptr) {
        return 0;
    }
    int n = 0;
    for (auto& entry : *Configures::building) {
        ++n;
        if (&entry.second == level) {
            return n;
        }
    }
    return 0;
}

// Takes a copy, since sorting would reorder the caller's list. An even count yields the upper of
// the two middle values: 4 and 10 give 10. No values give 0.
int median(std::vector<int> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Clears what a previous run left in the shared engine objects before pointing them at this run's
// directories. The host ends up owned by NativeInvoker and `host` is left null, so `hostView` is
// taken before the move and is valid only while the invoker keeps that transport.
void resetEngine(const std::string& writable, const std::string& contentDir,
                 std::unique_ptr<SimulatedHost>& host, SimulatedHost*& hostView) {
    engine::Director::getInstance()->reset();
    engine::Director::getInstance()->setAnimationInterval(TimerManager::kTick);
    engine::Stage::getInstance()->reset();
    engine::Stage::getInstance()->install();
    TimerManager::getInstance()->resetForTest();
    NotificationManager::getInstance()->reset();
    NativeInvoker::getInstance()->reset();
    host = std::make_unique<SimulatedHost>();
    hostView = host.get();
    NativeInvoker::getInstance()->setTransport(std::move(host));
    engine::FileUtils::getInstance()->setWritablePath(writable + "/");
    engine::FileUtils::getInstance()->setSearchPaths({contentDir + "/layouts/"});
    engine::UserDefault::getInstance()->reload();
    Configures::setPayChannel("dev");
}

// Keeps only the file name of the requested path, so "a/b/c.json" is read from the content's
// configures directory as c.json. A path without a slash works too, because npos + 1 is 0. The
// directory is captured by value, as the reader outlives this call.
Configures::Reader tableReader(const std::string& contentDir) {
    return [contentDir](const std::string& path) {
        return readWhole(contentDir + "/configures/" + path.substr(path.rfind('/') + 1));
    };
}

// One run: the game's modules, the clock, the sessions and the records.
class Runner {
  public:
    // Both arguments are held by reference and must outlive the runner.
    Runner(const Options& options, Result& result) : options_(options), result_(result) {}

    bool run(std::string& error);

  private:
    bool setUp(std::string& error);
    void tearDown();
    void openGame(bool first);
    void closeGame();
    void holdAutoSave();
    void playSecond();
    void recordHoursUpTo(long long t);
    HourRow snapshot(int hour) const;
    void checkDeadEnds();
    std::string describeState() const;
    long long elapsed() const { return now_ - epoch_; }

    const Options& options_;
    Result& result_;
    ScratchDir scratch_;
    SimulatedHost* host_ = nullptr;
    std::unique_ptr<Bot> bot_;
    rapidjson::Document initial_;
    // The moment from which elapsed() counts; setUp moves it to the saved moment when the run
    // starts from a save.
    long long epoch_ = kEpoch;
    long long now_ = kEpoch;
    // Seconds with the game open, whereas elapsed() also counts the hours between sessions.
    long long played_ = 0;
    // The next hour to record, which is also the index its row will get.
    int nextHour_ = 0;
    bool open_ = false;
    // The game as it was last seen open; it fills the rows of hours in which the game is closed.
    HourRow last_;
    int ordersSent_ = 0;
    int goodsMade_ = 0;
    std::map<std::string, int> earned_;
    std::map<std::string, int> spent_;
    long long coinsEarned_ = 0;
    long long coinsSpent_ = 0;
    // In elapsed seconds: the last look that moved the game forward, or the tutorial's end.
    long long lastForward_ = 0;
    // When each stuck condition began to hold without a break; a condition that does not hold has
    // no entry.
    std::map<std::string, long long> conditionSince_;
    int lastLevel_ = 0;
    bool sessionHadFloor_ = false;
    std::vector<int> quickBuildPrices_;
    std::vector<int> finishNowPrices_;
    std::mt19937_64 gameDraws_;
};

// Engine, random source and clock are in place before the tables and controllers, so nothing built
// later sees real time or real randomness. On false the setup may be half done, and run calls
// tearDown for it.
bool Runner::setUp(std::string& error) {
    if (scratch_.path().empty()) {
        error = "no scratch directory for the save file";
        return false;
    }
    std::unique_ptr<SimulatedHost> host;
    resetEngine(scratch_.path(), options_.contentDir, host, host_);
    engine::setLogSink([](const std::string&) {});
    gameDraws_.seed(options_.seed);
    setRandomSource(
        [this](unsigned min, unsigned max) { return bucketDraw(gameDraws_, min, max); });
    // Reads now_ at each call, so assigning now_ is enough to move the game's time.
    setGameClock([this] { return now_; });
    if (Configures::init(tableReader(options_.contentDir)) != 0) {
        error = "the configuration tables in " + options_.contentDir + " do not load cleanly";
        return false;
    }
    std::string text;
    if (!options_.from.empty()) {
        const std::string bytes = readWhole(options_.from);
        if (bytes.empty() || !Models::decipherSave(bytes, text)) {
            error = "the save file " + options_.from + " cannot be read";
            return false;
        }
    } else {
        text = readWhole(options_.contentDir + "/configures/config_default.json");
    }
    // Read like every save: iteratively and within the nesting limit, whatever the file holds.
    if (!Models::parseSaveText(text, initial_)) {
        error = "the starting state is not a JSON object";
        return false;
    }
    // A saved game goes on from the moment it was saved: the player comes straight back.
    if (initial_.HasMember("user") && initial_["user"].IsObject() &&
        initial_["user"].HasMember("leftTime") && initial_["user"]["leftTime"].IsInt()) {
        epoch_ = initial_["user"]["leftTime"].GetInt();
    }
    now_ = epoch_;
    Controllers::system = new SystemController();
    Controllers::user = new UserController();
    Controllers::building = new BuildingController();
    Controllers::order = new OrderController();
    Controllers::order->init();
    Controllers::ads = new AdsController();
    Controllers::ads->init();
    // Zeros from the start give each listed source an entry even in rows before its first diamond.
    for (const std::string& source : kEarnSources) {
        earned_[source] = 0;
    }
    for (const std::string& source : kSpendSources) {
        spent_[source] = 0;
    }

    Bot::Hooks hooks;
    // Waiting inside a bot's action goes through playSecond too, so clock, played time and hourly
    // rows stay in step.
    hooks.tick = [this](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            playSecond();
        }
    };
    // The step after a delivery lies outside the simulated clock: now_ and played_ do not move.
    hooks.deliverStore = [this] {
        if (host_->deliver()) {
            engine::Director::getInstance()->step();
        }
    };
    // Events carry both times: elapsed for days, played for the figures about waiting during play.
    hooks.event = [this](const std::string& kind, int value) {
        result_.events.push_back({elapsed(), played_, kind, value});
        // A floor decorated, opened or added by an expansion: the tower shows something new.
        if (kind == "floor" || kind == "decorate" || kind == "expand") {
            sessionHadFloor_ = true;
        }
    };
    hooks.orderSent = [this] { ++ordersSent_; };
    // Kinds other than "quick_build" are counted as finish-now prices.
    hooks.price = [this](const std::string& kind, int diamonds) {
        (kind == "quick_build" ? quickBuildPrices_ : finishNowPrices_).push_back(diamonds);
    };
    bot_ = std::make_unique<Bot>(options_.strategy, options_.seed, std::move(hooks));
    bot_->setSkipUnchangedLooks(options_.skipUnchangedLooks);

    // The observers are registered under `this`, which is how tearDown removes them together.
    auto* hub = NotificationManager::getInstance();
    hub->observe<UserStatus::DiamondChanged>(
        [this](UserInfo*, long long diamonds) {
            const auto change = static_cast<int>(diamonds);
            // The source is the one the bot has set at the moment of the notice, so a diamond
            // change must be announced while its tap is still running to be booked correctly.
            const std::string source = bot_->source();
            if (change > 0) {
                auto known = std::find(kEarnSources.begin(), kEarnSources.end(), source);
                earned_[known != kEarnSources.end() ? source : "other"] += change;
            } else if (change < 0) {
                auto known = std::find(kSpendSources.begin(), kSpendSources.end(), source);
                // The change is negative, so subtracting it raises the total: -5 adds 5 to what
                // was spent.
                spent_[known != kSpendSources.end() ? source : "other"] -= change;
            }
        },
        this, PriorityLevel3);
    hub->observe<UserStatus::CoinChanged>(
        [this](UserInfo*, long long change) {
            (change > 0 ? coinsEarned_ : coinsSpent_) += change > 0 ? change : -change;
        },
        this, PriorityLevel3);
    hub->observe<FactoryStatus::StockFinished>(
        [this](FactoryInfo*, StockedGoodsMap* units) {
            if (units != nullptr) {
                goodsMade_ += static_cast<int>(units->size());
            }
        },
        this, PriorityLevel3);
    return true;
}

// Runs after a failed setUp as well, when bot_ or the controllers may not exist yet. Observers go
// before bot_, because the diamond observer asks the bot for its source.
void Runner::tearDown() {
    NotificationManager::getInstance()->removeObserver(this);
    bot_.reset();
    // The system controller's end frees the models and the tables.
    Controllers::clear();
    Models::clear();
    engine::Stage::getInstance()->reset();
    TimerManager::getInstance()->resetForTest();
    NotificationManager::getInstance()->reset();
    // These two callbacks capture the runner and must not outlast it.
    setRandomSource(nullptr);
    setGameClock(nullptr);
    engine::setLogSink({});
}

// The first session starts from the parsed starting state; later ones load the save that closeGame
// wrote. The clock must already stand at the session's start.
void Runner::openGame(bool first) {
    if (first) {
        Models::initWithDocument(initial_);
    } else {
        Models::init();
    }
    open_ = true;
    // The building scene's start: stocking, and for a player past the tutorial auto-save and
    // the elevator's passengers.
    Models::user->startStockBasicallyGoods();
    if (Models::user->isGuideFinish()) {
        Controllers::system->startAutoSaveTimer();
        if (Models::building->getElevator() != nullptr) {
            Models::building->getElevator()->startGenerate();
        }
    }
    // Has to follow the start of the auto-save timer, which does not exist before.
    holdAutoSave();
    last_ = snapshot(nextHour_);
}

// The game saves every second in which something changed: enciphering and writing the file was
// more than half of a continuous run's time, and nothing in play reads the file back. The run
// keeps the auto-save paused (so a save on demand still goes through) and saves when the game
// closes, which is what the next session loads.
void Runner::holdAutoSave() {
    // Timer number 0 means that auto-save has not been started, as for a player still in the
    // tutorial.
    if (Controllers::system != nullptr && Controllers::system->getAutoSaveTimer() != 0) {
        TimerManager::getInstance()->pause(Controllers::system->getAutoSaveTimer());
    }
}

// The leaving time is updated before the save so that the file carries it. The snapshot must come
// before Models::clear, as the rows until the next session are copied from it.
void Runner::closeGame() {
    Models::user->updateLeftTime();
    Models::building->dirty = true;
    Models::save();
    last_ = snapshot(nextHour_);
    Models::clear();
    TimerManager::getInstance()->stopAll();
    engine::Director::getInstance()->step();
    open_ = false;
}

// now_ moves after the steps, so the ten steps share one game time. Recording comes last, and an
// hour's row thus includes the second that completes it.
void Runner::playSecond() {
    auto* director = engine::Director::getInstance();
    for (int i = 0; i < kTicksPerSecond; ++i) {
        director->step();
    }
    ++now_;
    ++played_;
    // Checked against played time, not elapsed: with engaged sessions of 300 seconds, 1800 is
    // reached at about the end of the sixth session.
    if ((played_ == 1800 || played_ == 3600) && open_) {
        const int shops = Models::building->getFloorCount(FloorTypeFactory, true);
        (played_ == 1800 ? result_.pacing.shopsAfter30Minutes
                         : result_.pacing.shopsAfter60Minutes) = shops;
    }
    recordHoursUpTo(elapsed());
}

// While the game is closed, the state comes from last_ and the counters from the running totals.
// The counters are sums since the start, so readers subtract two rows to get a period.
HourRow Runner::snapshot(int hour) const {
    HourRow row;
    row.hour = hour;
    UserInfo* user = Models::user;
    BuildingInfo* building = Models::building;
    if (user == nullptr || building == nullptr) {
        row = last_;
        // Copying last_ also overwrote the hour, so it is set again.
        row.hour = hour;
        row.ordersSent = ordersSent_;
        row.goodsMade = goodsMade_;
        row.earned = earned_;
        row.spent = spent_;
        row.coinsEarned = coinsEarned_;
        row.coinsSpent = coinsSpent_;
        return row;
    }
    row.coins = user->getCoin();
    row.diamonds = user->getDiamond();
    row.letters = user->getLetter();
    row.buildingLevel = levelOrdinal(building->getConfigure());
    row.floors = static_cast<int>(building->getFloors().size());
    row.activatedFactories = building->getFloorCount(FloorTypeFactory, true);
    row.residents = static_cast<int>(building->getResidentMap().size());
    row.ordersSent = ordersSent_;
    row.goodsMade = goodsMade_;
    row.bagUsed = static_cast<int>(user->getGoodsCount());
    row.bagSize = user->getBag() != nullptr ? user->getBag()->storage : 0;
    row.earned = earned_;
    row.spent = spent_;
    row.coinsEarned = coinsEarned_;
    row.coinsSpent = coinsSpent_;
    return row;
}

// Catches up on all hours passed since the last call. A casual player's second session starts at
// second 39600: the call with 39599 writes hours 1 to 10 from the closed state, and hour 11
// follows once the game is open. The cap makes 721 rows for 30 days, hour 0 included.
void Runner::recordHoursUpTo(long long t) {
    while (static_cast<long long>(nextHour_) * kHour <= t && nextHour_ <= options_.days * 24) {
        result_.rows.push_back(snapshot(nextHour_));
        ++nextHour_;
    }
    if (open_ && Models::building != nullptr) {
        const int level = levelOrdinal(Models::building->getConfigure());
        // Compares with the highest level so far, so a level is reported once although this runs
        // every second and again after each reopening.
        if (level > lastLevel_) {
            lastLevel_ = level;
            result_.events.push_back({elapsed(), played_, "level", level});
        }
    }
}

// Needs the models, so it has to be called before closeGame; afterwards it can only say that the
// game is closed.
std::string Runner::describeState() const {
    std::ostringstream out;
    UserInfo* user = Models::user;
    BuildingInfo* building = Models::building;
    if (user == nullptr || building == nullptr) {
        return "the game is closed";
    }
    out << "coins " << user->getCoin() << ", diamonds " << user->getDiamond() << ", letters "
        << user->getLetter() << ", bag " << user->getGoodsCount() << "/"
        << (user->getBag() != nullptr ? user->getBag()->storage : 0) << ", building level "
        << levelOrdinal(building->getConfigure()) << ", floors " << building->getFloors().size()
        << " (" << building->getFloorCount(FloorTypeRough, false) << " rough), factories "
        << building->getFloorCount(FloorTypeFactory, true) << ", floor choices "
        << building->getFactoryChoices().size() << ", expansions left "
        << (building->getNextExpand() != nullptr ? "yes" : "no") << ", orders:";
    for (std::size_t i = 0; i < Models::order->getOrderCount(); ++i) {
        OrderInfo* order = Models::order->getOrder(static_cast<unsigned>(i));
        out << " [state " << order->getState();
        for (const auto& [key, count] : order->getGoods()) {
            out << " " << key << "x" << count << "(have " << user->getGoodsCount(key) << ")";
        }
        out << "]";
    }
    return out.str();
}

// Keeps the first dead end found, which also ends the session loop in run.
void Runner::checkDeadEnds() {
    if (result_.deadEnd.at >= 0 || !open_) {
        return;
    }
    const long long t = elapsed();
    // Rules that leave the player stuck, each held for a whole simulated day.
    for (const auto& [name, holds] : bot_->stuckConditions()) {
        if (!holds) {
            // A condition that lets go even once starts its day anew.
            conditionSince_.erase(name);
            continue;
        }
        // emplace leaves an existing entry alone, so this is the time of the first sighting. Seen
        // first at second 3600, a condition becomes a dead end at the first look from second 90000
        // on; the hours with the game closed count. Conditions the bot names as dead ends do not
        // wait.
        auto since = conditionSince_.emplace(name, t).first->second;
        if (t - since >= kDay || bot_->isRuleDeadEnd(name)) {
            result_.deadEnd = {t, name, describeState()};
            return;
        }
    }
    // act runs before this check, so a helpful tap at the start of a session resets the day even
    // after a long absence.
    if (t - lastForward_ >= kDay) {
        result_.deadEnd = {t, "nothing moves the game forward without paying for 24 hours",
                           describeState()};
    }
}

bool Runner::run(std::string& error) {
    if (!setUp(error)) {
        tearDown();
        return false;
    }
    const std::vector<Session> sessions = sessionsOf(options_.profile, options_.days);
    const long long end = static_cast<long long>(options_.days) * kDay;
    bool first = true;
    std::vector<bool> sessionFloors;
    for (const Session& session : sessions) {
        // The game is closed until the session: the hours pass on the saved state.
        now_ = epoch_ + session.start;
        // Stops one second short so that an hour falling exactly on the start is recorded from the
        // opened game, by the call after openGame.
        recordHoursUpTo(session.start - 1);
        openGame(first);
        recordHoursUpTo(session.start);
        sessionHadFloor_ = false;
        if (first && !Models::user->isGuideFinish()) {
            bot_->playTutorial();
            // The tutorial can leave auto-save running, which openGame could not pause for a new
            // player.
            holdAutoSave();
            result_.pacing.tutorialEnd = played_;
            result_.events.push_back({elapsed(), played_, "tutorial", 0});
            lastForward_ = elapsed();
        }
        first = false;
        // Keeps the last session from running past the simulated days.
        const long long stop = std::min(end, session.start + session.length);
        long long nextLook = elapsed();
        while (elapsed() < stop && result_.deadEnd.at < 0) {
            if (elapsed() >= nextLook) {
                // A player who finds nothing to do looks again a little later.
                const int before = bot_->actions();
                if (bot_->act()) {
                    lastForward_ = elapsed();
                }
                // The pause depends on taps, not on act's result, as a tap may leave the game no
                // further forward. A person looks again after 4 seconds; the others after 1 if
                // they tapped, else after 2. The time is read again because act itself can let
                // seconds pass.
                nextLook = elapsed() + bot_->nextLookAfter(bot_->actions() > before, kIdleLook);
                checkDeadEnds();
            }
            playSecond();
        }
        if (session.start < 3 * kDay) {
            ++result_.pacing.earlySessions;
            result_.pacing.earlySessionsWithFloor += sessionHadFloor_ ? 1 : 0;
        }
        ++result_.sessions;
        // Taken while the models still exist.
        result_.finalState = describeState();
        closeGame();
        if (result_.deadEnd.at >= 0) {
            break;
        }
    }
    // Fills the hours after the last session. A run with a dead end stops its rows there instead.
    if (result_.deadEnd.at < 0) {
        now_ = epoch_ + end;
        recordHoursUpTo(end);
    }
    result_.simulatedSeconds = result_.deadEnd.at >= 0 ? result_.deadEnd.at : end;
    result_.playedSeconds = played_;
    result_.actions = bot_->actions();

    // The pacing figures.
    Pacing& p = result_.pacing;
    // A negative value means that no tutorial was played, so the figures count from the start of
    // play.
    const long long tutorial = p.tutorialEnd >= 0 ? p.tutorialEnd : 0;
    long long previous = tutorial;
    for (const Event& e : result_.events) {
        if (e.kind != "reward" || e.play < tutorial) {
            continue;
        }
        if (p.firstReward < 0) {
            p.firstReward = e.play - tutorial;
        }
        // Say the tutorial ends at 100 and rewards come at 130, 400 and 900 seconds of play. The
        // first reward is at 30; the gaps are 30 and 270; 900 lies past 700 and is ignored. The
        // closing stretch, 700 - 400 = 300, is then the longest.
        if (e.play <= tutorial + 600) {
            p.longestEarlyGap = std::max(p.longestEarlyGap, e.play - previous);
            previous = e.play;
        }
    }
    if (p.firstReward >= 0) {
        // The stretch from the last reward to the end of the first ten minutes counts as well.
        p.longestEarlyGap = std::max(p.longestEarlyGap, tutorial + 600 - previous);
    }
    for (const Event& e : result_.events) {
        if (e.kind == "level" && p.levelDays.count(e.value) == 0) {
            p.levelDays[e.value] = static_cast<double>(e.at) / kDay;
            if (e.value > p.topLevel) {
                p.topLevel = e.value;
                p.topLevelDay = static_cast<double>(e.at) / kDay;
            }
        }
    }
    // The tables are read here because tearDown frees them.
    p.lastLevel =
        Configures::building != nullptr ? static_cast<int>(Configures::building->size()) : 0;
    int freeDiamonds = 0;
    for (const auto& [source, count] : earned_) {
        freeDiamonds += source != "purchase" ? count : 0;
    }
    const double days = static_cast<double>(result_.simulatedSeconds) / kDay;
    p.freeDiamondsPerDay = days > 0 ? freeDiamonds / days : 0;
    p.quickBuildPrice = median(quickBuildPrices_);
    p.finishNowPrice = median(finishNowPrices_);
    p.slotPrice = Configures::system != nullptr ? Configures::system->unlockFactoryCostDiamond : 0;
    tearDown();
    return true;
}

}  // namespace

// The result is cleared first, since the runner adds to its counters and lists.
bool run(const Options& options, Result& result, std::string& error) {
    result = Result{};
    Runner runner(options, result);
    return runner.run(error);
}

bool loadTablesOnly(const std::string& contentDir, std::string& error) {
    const int loaded = Configures::init(tableReader(contentDir));
    if (loaded != 0) {
        error = "the configuration tables in " + contentDir + " do not load cleanly";
        return false;
    }
    return true;
}

// Plays three 30-day greedy runs one after another and reports both runs that could not start and
// runs that hit a dead end. An empty list means neither happened.
std::vector<std::string> checkFlow(const std::string& contentDir) {
    std::vector<std::string> faults;
    for (std::uint64_t seed : {1, 2, 3}) {
        Options options;
        options.days = 30;
        options.profile = Profile::Engaged;
        options.strategy = Strategy::Greedy;
        options.seed = seed;
        options.contentDir = contentDir;
        Result result;
        std::string error;
        if (!run(options, result, error)) {
            faults.push_back("flow: seed " + std::to_string(seed) + ": " + error);
        } else if (result.deadEnd.at >= 0) {
            faults.push_back("flow: seed " + std::to_string(seed) + ": dead end at " +
                             dayAndTime(result.deadEnd.at) + ": " + result.deadEnd.reason + " (" +
                             result.deadEnd.state + ")");
        }
    }
    return faults;
}

}  // namespace sim
