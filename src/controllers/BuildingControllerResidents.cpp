/*
 * Handles taps on beds and factory lines, and recruiting, seating and removing residents. A tap
 * only picks the box to show from the state of the bed or line; the action methods then turn the
 * player's decision into a rule intent. Where a confirmation, payment or advert comes between, the
 * callback takes a new rules::State and executes the intent against that, so the rules judge the
 * game as it is by then.
 */
#include "controllers/BuildingController.h"

#include <memory>

#include "component/ads/AdsRequest.h"
#include "configures/Configures.h"
#include "controllers/AdsController.h"
#include "controllers/BuildingControllerSupport.h"
#include "controllers/Controllers.h"
#include "controllers/Screen.h"
#include "core/Texts.h"
#include "engine/scene/Node.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/Models.h"
#include "models/ResidentInfo.h"
#include "models/rules/BuildingRules.h"
#include "models/rules/ResidentRules.h"

using namespace building_support;

void BuildingController::residentGirdClick(BaseFloorInfo* floor, unsigned index) {
    if (floor == nullptr) {
        return;
    }
    if (floor->getType() == FloorTypeHall) {
        hallResidentGirdClick(static_cast<HallInfo*>(floor), index);
    } else if (floor->getType() == FloorTypeFactory) {
        factoryResidentGirdClick(static_cast<FactoryInfo*>(floor), index);
    }
}

void BuildingController::hallResidentGirdClick(HallInfo* hall, unsigned index) {
    BedInfo* bed = hall != nullptr ? hall->getBed(index) : nullptr;
    if (bed == nullptr) {
        return;
    }
    switch (bed->getState()) {
        case BedStateResident:
            screen().showResident(bed->getResident());
            break;
        case BedStateEmpty:
            // A hall runs one recruitment at a time, and candidates still waiting for a choice
            // count as running, so an empty bed then offers no new one.
            if (hall->hasState(BedStateEmploying) || hall->hasState(BedStateEmployFinish)) {
                showTip(Configures::getInfo(InfoKeys::RecruitRunning));
            } else {
                screen().showRecruitKinds(bed);
            }
            break;
        case BedStateEmploying:
            showTip(Configures::getInfo(InfoKeys::RecruitRunning));
            break;
        case BedStateEmployFinish:
            screen().showCandidates(bed);
            break;
        case BedStateExpend:
            expandBeds(hall);
            break;
    }
}

void BuildingController::factoryResidentGirdClick(FactoryInfo* factory, unsigned line) {
    // The range test comes before isLineLocked, which is asked only about lines the factory has.
    if (factory == nullptr || line >= factory->getLineCount() ||
        rules::isLineLocked(rules::State::current(), *factory, line)) {
        return;
    }
    if (ResidentInfo* worker = factory->getResident(line)) {
        screen().showResident(worker);
        return;
    }
    // The list holds only residents without a job, so one seated at another line does not appear
    // in it.
    screen().showWorkers(
        Models::building->getResidents([](ResidentInfo* r) { return !r->hasJob(); }), factory,
        line);
}

void BuildingController::startEmploy(engine::Node* node, BedInfo* bed, EmployType kind) {
    if (bed == nullptr || bed->getHall() == nullptr) {
        return;
    }
    const rules::Recruit intent{bed->getHall(), bed->getIndex(), kind};
    const rules::Verdict verdict = rules::check(rules::State::current(), intent);
    // The daily limit is the one refusal explained here; the others end silently below.
    if (verdict.refused && verdict.reason == InfoKeys::RecruitDailyLimit) {
        screen().confirm(formatInfo(255, Configures::getInfo(InfoKeys::RecruitDailyLimit).c_str(),
                                    Configures::system->employAdvanceMax),
                         nullptr);
        return;
    }
    if (verdict.refused) {
        return;
    }
    auto held = keep(node);
    const int cost = verdict.price ? verdict.price->payment.amount : 0;
    // Shared by the paid path and the advert path. It captures values and takes a new state,
    // because it can run long after startEmploy has returned. It gives false only when no
    // recruitment took place.
    auto recruit = [this, held, intent, kind, cost](rules::Cover cover) {
        rules::State now = rules::State::current();
        const rules::Recruited result = rules::execute(now, intent, cover);
        if (result == rules::Recruited::No) {
            return false;
        }
        if (kind == EmployTypeAdvanced) {
            stats("高级招聘", 1, cost);
        } else if (kind == EmployTypeNormal) {
            stats("普通招聘", 1, cost);
        }
        // A recruitment that finds nobody still counts as done and returns true, but the player
        // gets a tip and the box's node stays.
        if (result == rules::Recruited::NoCandidate) {
            showTip(Configures::getInfo(InfoKeys::RecruitNoCandidate));
        } else {
            refreshNode(held.get());
        }
        return true;
    };
    if (kind != EmployTypeAdvert) {
        carryOut(verdict, recruit);
        return;
    }
    if (Controllers::ads == nullptr) {
        return;
    }
    auto request = std::make_shared<AdsRequestData>();
    request->style = AdsStyleVideoInstall;
    request->statsName = AdsController::kRecruitStatsName;
    // The recruitment itself is the reward, given by the callback below, so the adverts controller
    // has none to give.
    request->giveRewards = false;
    request->confirmText = Configures::getInfo(InfoKeys::AdvertRecruit);
    Controllers::ads->showAds(
        request,
        [recruit](int result, std::shared_ptr<AdsRequestData>) {
            // With any other result the advert ends without a recruitment.
            if (result == QN::AdsResultVideoWatched) {
                recruit(rules::Cover::No);
            }
        },
        0);
}

void BuildingController::cancelEmploy(engine::Node* node, BedInfo* bed) {
    if (bed == nullptr || bed->getHall() == nullptr) {
        return;
    }
    // Names the bed by hall and index. The rule is tried only after the player agrees, against the
    // state of that moment.
    const rules::CancelRecruit intent{bed->getHall(), bed->getIndex()};
    auto held = keep(node);
    screen().confirm(Configures::getInfo(InfoKeys::ConfirmCancelRecruit), [intent, held] {
        refreshNode(held.get());
        rules::State now = rules::State::current();
        rules::execute(now, intent);
    });
}

void BuildingController::employResident(engine::Node* node, BedInfo* bed, unsigned candidate) {
    rules::State state = rules::State::current();
    // The box goes away only if the rule accepted the candidate; after a refusal it stays.
    if (rules::execute(state, rules::TakeCandidate{bed, candidate})) {
        refreshNode(node);
    }
}

void BuildingController::hireResident(engine::Node* node, unsigned line, ResidentInfo* resident,
                                      FactoryInfo* factory) {
    rules::State state = rules::State::current();
    if (rules::execute(state, rules::Seat{resident, factory, line})) {
        refreshNode(node);
    }
}

void BuildingController::fireResident(engine::Node* node, ResidentInfo* resident) {
    rules::State state = rules::State::current();
    const rules::Unseat intent{resident};
    carryOut(rules::check(state, intent), [intent, node](rules::Cover) {
        rules::State now = rules::State::current();
        rules::execute(now, intent);
        refreshNode(node);
        return true;
    });
}

void BuildingController::expelResident(engine::Node* node, ResidentInfo* resident) {
    if (resident == nullptr) {
        return;
    }
    // The key goes into the intent instead of the pointer, since the confirmation box may stand
    // open while the residents change.
    const rules::Expel intent{resident->getKey()};
    // Checked before asking, so that no question is put for an expulsion the rules refuse; execute
    // judges again after the answer.
    if (rules::check(rules::State::current(), intent).refused) {
        return;
    }
    const std::string text =
        formatInfo(255, Configures::getInfo(InfoKeys::ConfirmExpelResident).c_str(),
                   texts::tr(resident->getConfigure()->name).c_str());
    auto held = keep(node);
    screen().confirm(text, [intent, held] {
        rules::State now = rules::State::current();
        if (rules::execute(now, intent)) {
            refreshNode(held.get());
        }
    });
}

// A refusal ends it before the player is asked to confirm. The purchase goes through ask after the
// confirmation, and the statistics are sent from its callback.
void BuildingController::expandBeds(HallInfo* hall) {
    const rules::AddBeds intent{hall};
    if (rules::check(rules::State::current(), intent).refused) {
        return;
    }
    screen().confirm(Configures::getInfo(InfoKeys::ConfirmBuyBeds),
                     [this, intent] { ask(intent, [] { stats("扩容床位", 1, 100.0); }); });
}
