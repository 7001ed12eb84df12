/*
 * Takes an advert offer from the player's consent to its result. After consent showAds queues a
 * pending entry, requestAdsModule hands it to the ads helper, and the answer returns through
 * findPending to onCompleteCB, which runs the callback, pays and counts. The repeating tick of
 * onTimer sends postponed requests, ends those that waited too long and frees finished entries, so
 * init has to run before any of that works. Counts are kept twice: in maps for this run, and in
 * the device settings beside a day number that tells whether they are still current.
 */
#include "controllers/AdsController.h"

#include <algorithm>

#include "component/stats/StatsCollector.h"
#include "configures/Configures.h"
#include "controllers/Screen.h"
#include "core/GameClock.h"
#include "core/TimerManager.h"
#include "engine/base/UserDefault.h"
#include "models/Models.h"
#include "models/UserInfo.h"

namespace {

void sendEvent(const std::string& name) {
    QN::StatsCollector::getInstance()->event(name);
}

}  // namespace

AdsController::~AdsController() {
    // The timer's callback holds this object, so it must be stopped before the members go. An id
    // of 0 means that no timer was allocated.
    if (timer_ != 0) {
        TimerManager::getInstance()->stop(timer_);
    }
    pending_.clear();
}

int AdsController::init() {
    checkStoreDate();
    timer_ = TimerManager::getInstance()->alloc([this](void*) { onTimer(); }, 1, 0,
                                                TimerManager::kRepeatForever);
    return 0;
}

long long AdsController::today() {
    // Whole days by integer division: second 172799 is still day 1, second 172800 starts day 2.
    return gameNow() / 86400;
}

const char* AdsController::styleKey(AdsStyles style) {
    switch (style) {
        case AdsStyleBanner:
            return "ads_s_b_c";
        case AdsStylePopUp:
            return "ads_s_p_c";
        case AdsStyleVideo:
            return "ads_s_v_c";
        case AdsStyleVideoInstall:
            return "ads_s_v_d_c";
        case AdsStyleVideoAlt:
        default:
            return nullptr;
    }
}

// Zeroes the daily counters of the styles when the stored day differs from today.
// getDayCountWithStyle reads them without looking at the date, so it relies on this check having
// run.
void AdsController::checkStoreDate() {
    auto* store = engine::UserDefault::getInstance();
    const int day = static_cast<int>(today());
    if (store->getIntegerForKey(kDateKey, 0) == day) {
        return;
    }
    store->setIntegerForKey(kDateKey, day);
    // AdsStyleVideoAlt is left out because styleKey gives null for it; its adverts are counted
    // under AdsStyleVideo.
    for (AdsStyles style : {AdsStyleBanner, AdsStylePopUp, AdsStyleVideo, AdsStyleVideoInstall}) {
        store->setIntegerForKey(styleKey(style), 0);
    }
}

int AdsController::getDayCountWithStyle(AdsStyles style) {
    const char* key = styleKey(style);
    return key != nullptr ? engine::UserDefault::getInstance()->getIntegerForKey(key, 0) : 0;
}

void AdsController::setDayCountWithStyle(AdsStyles style, int count) {
    if (const char* key = styleKey(style)) {
        engine::UserDefault::getInstance()->setIntegerForKey(key, count);
    }
}

int AdsController::getDayCountWithStatsInfo(const std::string& name) {
    auto* store = engine::UserDefault::getInstance();
    // Each placement keeps its own date under its name followed by kDateKey. A count from another
    // day reads as 0 without being rewritten, so reading has no side effect.
    if (store->getIntegerForKey(name + kDateKey, 0) != static_cast<int>(today())) {
        return 0;
    }
    return store->getIntegerForKey(name, 0);
}

void AdsController::setDayCountWithStatsInfo(const std::string& name, int count) {
    auto* store = engine::UserDefault::getInstance();
    const int day = static_cast<int>(today());
    // Stamping today makes the stored count current, so a caller that adds to the old count must
    // read it before this call; count() does, and starts again from 0 on a new day.
    if (store->getIntegerForKey(name + kDateKey, 0) != day) {
        store->setIntegerForKey(name + kDateKey, day);
    }
    store->setIntegerForKey(name, count);
}

int AdsController::getStartCountWithStyle(AdsStyles style) const {
    auto found = styleCounts_.find(style);
    return found != styleCounts_.end() ? found->second : 0;
}

int AdsController::getStartCountWithStatsInfo(const std::string& name) const {
    auto found = statsCounts_.find(name);
    return found != statsCounts_.end() ? found->second : 0;
}

bool AdsController::checkEnable(AdsStyles style, const std::string& statsName,
                                const std::map<AdsRewardType, int>& /*rewards*/, bool /*flag*/) {
    // Without a user model, or before the tutorial is finished, no style is offered.
    if (Models::user == nullptr || !Models::user->isGuideFinish()) {
        return false;
    }
    switch (style) {
        case AdsStyleBanner:
            return false;
        case AdsStylePopUp:
            // The limits test the count before this advert: with 199 pop-ups shown in this run one
            // more is allowed, with 200 none. The daily limit works the same way and stops at 100.
            return getStartCountWithStyle(AdsStylePopUp) <= 199 &&
                   getDayCountWithStyle(AdsStylePopUp) <= 99;
        case AdsStyleVideo:
            // Videos are limited per placement, not per style, so two placements with different
            // names do not use up each other's allowance.
            return getDayCountWithStatsInfo(statsName) <= 499;
        case AdsStyleVideoInstall:
            return getDayCountWithStatsInfo(statsName) <= 5;
        case AdsStyleVideoAlt:
        default:
            return true;
    }
}

void AdsController::showAds(std::shared_ptr<AdsRequestData> data, AdsCallback callback, int delay) {
    if (!data) {
        if (callback) {
            callback(QN::AdsResultNone, nullptr);
        }
        return;
    }
    // The default name is written into the shared request, so the caller sees it too, and the
    // events and counters of this offer all use the same name.
    if (data->statsName.empty()) {
        data->statsName = kDefaultStatsName;
    }
    const std::string name = data->statsName;
    sendEvent(name + "-->Start!!");
    const bool asked = screen().confirm(
        data->confirmText,
        [this, data, callback, delay, name] {
            sendEvent(name + "->Click OK");
            auto pending = std::make_unique<AdsSrcData>();
            pending->data = data;
            // A positive delay postpones the request by that many seconds; the tick sends it.
            pending->startTime = gameNow() + delay;
            pending->active = true;
            pending->delayed = delay > 0;
            pending->callback = callback;
            pending->serial = nextSerial_++;
            // The raw pointer is taken before the move empties the unique_ptr; the entry itself
            // does not change its address in the list. It must be listed before the request goes
            // out, because an answer is looked up there by serial.
            AdsSrcData* entry = pending.get();
            pending_.push_back(std::move(pending));
            if (!entry->delayed) {
                requestAdsModule(entry, AdsRequestShow);
            }
        },
        [data, callback, name] {
            sendEvent(name + "->Click Cancel");
            if (callback) {
                callback(QN::AdsResultNone, data);
            }
        });
    if (!asked && callback) {
        // Nowhere to ask the player: the offer is dropped as a cancel would drop it.
        callback(QN::AdsResultNone, data);
    }
}

void AdsController::requestAdsModule(AdsSrcData* pending, AdsRequestAction action) {
    if (pending == nullptr) {
        return;
    }
    QN::AdsHelper* helper = QN::AdsHelper::getInstance();
    // The helper knows the entry by the pointer it was given with the request. Withdrawing does
    // not complete the entry; onTimer does that right afterwards.
    if (action == AdsRequestWithdraw) {
        helper->removeData(pending);
        return;
    }
    // The answer is matched by the request's serial, never by the pointer: an answer that
    // arrives after the entry was freed finds nothing.
    const unsigned serial = pending->serial;
    QN::AdsCallback done = [this, serial](int result, void*) {
        onCompleteCB(result, findPending(serial));
    };
    const AdsStyles style = pending->data->style;
    // The busy view goes up before the request, so an answer given at once still takes it down.
    if (style >= AdsStyleVideo && style <= AdsStyleVideoInstall) {
        screen().busy(true);
    }
    switch (style) {
        case AdsStylePopUp:
            helper->showAds(done, pending);
            break;
        case AdsStyleVideo:
            helper->showVideoAds(done, pending, false);
            break;
        case AdsStyleVideoAlt:
            helper->showVideoAds(done, pending, true);
            break;
        case AdsStyleVideoInstall:
            helper->showVideoInstallAds(done, pending);
            break;
        case AdsStyleBanner:
        default:
            break;
    }
}

AdsController::AdsSrcData* AdsController::findPending(unsigned serial) {
    for (auto& entry : pending_) {
        if (entry->serial == serial) {
            return entry.get();
        }
    }
    return nullptr;
}

void AdsController::onTimer() {
    updateAdsView();
    const long long now = gameNow();
    for (auto it = pending_.begin(); it != pending_.end();) {
        AdsSrcData* entry = it->get();
        // Finished entries are freed here and not in onCompleteCB, which may be running from
        // inside this loop or from a request that still uses the entry.
        if (!entry->active) {
            it = pending_.erase(it);
            continue;
        }
        // A postponed entry is not tested for a time-out in the tick that sends it; that begins
        // with the next tick.
        if (entry->delayed) {
            if (now >= entry->startTime) {
                entry->delayed = false;
                requestAdsModule(entry, AdsRequestShow);
            }
            ++it;
            continue;
        }
        // The wait is measured from startTime, which includes the delay. A pop-up accepted at
        // second 1000 with a delay of 5 has startTime 1005 and is given up at the first tick from
        // second 1036 on, as 31 > 30.
        const long long limit = entry->data->style == AdsStylePopUp ? kPopUpTimeout : kVideoTimeout;
        if (now - entry->startTime > limit) {
            requestAdsModule(entry, AdsRequestWithdraw);
            onCompleteCB(QN::AdsResultNone, entry);
        }
        ++it;
    }
}

// Ends an entry once, whether by the helper's answer or by the time-out: the first result clears
// active, and a later one returns at the top. The pointer has to be null or refer to an entry not
// yet freed, since active is read first.
void AdsController::onCompleteCB(int result, AdsSrcData* pending) {
    if (pending == nullptr || !pending->active) {
        return;
    }
    bool listed = false;
    for (auto& entry : pending_) {
        listed = listed || entry.get() == pending;
    }
    if (!listed) {
        return;
    }
    screen().busy(false);
    AdsRequestData& data = *pending->data;
    if (result == QN::AdsResultVideoShown) {
        // A missing diamond reward starts at 0, so none becomes 2 and 3 becomes 5. The change is
        // made before the callback, which therefore sees the raised amount in the shared request.
        data.rewards[AdsRewardDiamond] += 2;
    }
    // A download or install offer succeeds only with AdsResultVideoWatched; for the other styles
    // any result except AdsResultNone will do.
    const bool success = data.style == AdsStyleVideoInstall ? result == QN::AdsResultVideoWatched
                                                            : result != QN::AdsResultNone;
    // The entry stays in the list (inactive) until the next tick, so the callback may start
    // another advert safely.
    pending->active = false;
    if (pending->callback) {
        pending->callback(result, pending->data);
    }
    sendEvent(data.statsName + (success ? "->Succ" : "->Fail"));
    if (success) {
        if (data.giveRewards && !data.rewards.empty()) {
            payRewards(data);
        }
        count(data);
    }
}

void AdsController::payRewards(AdsRequestData& data) {
    for (const auto& [type, amount] : data.rewards) {
        InfoKeys currency = InfoKeys::DiamondName;
        // Rewards are settled one by one, each granted before its message is shown. A type other
        // than diamonds or coins is passed over without payment or message.
        rules::State state = rules::State::current();
        if (type == AdsRewardDiamond) {
            rules::grant(state, rules::Payment::diamonds(amount));
        } else if (type == AdsRewardCoin) {
            rules::grant(state, rules::Payment::coins(amount));
            currency = InfoKeys::CoinName;
        } else {
            continue;
        }
        const std::string text =
            formatInfo(127, Configures::getInfo(InfoKeys::RewardReceived).c_str(), amount,
                       Configures::getInfo(currency).c_str());
        screen().confirm(text, nullptr);
    }
}

void AdsController::count(const AdsRequestData& data) {
    // The alternative video has no settings key of its own, so it is folded into AdsStyleVideo for
    // both the daily count and the count of this run.
    const AdsStyles style = data.style == AdsStyleVideoAlt ? AdsStyleVideo : data.style;
    setDayCountWithStyle(style, getDayCountWithStyle(style) + 1);
    ++styleCounts_[style];
    setDayCountWithStatsInfo(data.statsName, getDayCountWithStatsInfo(data.statsName) + 1);
    ++statsCounts_[data.statsName];
}
