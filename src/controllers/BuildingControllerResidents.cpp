#include "controllers/BuildingController.h"

#include <memory>

#include "component/ads/AdsRequest.h"
#include "component/market/MarketChannelConfMgr.h"
#include "configures/Configures.h"
#include "controllers/AdsController.h"
#include "controllers/BuildingControllerSupport.h"
#include "controllers/Controllers.h"
#include "core/Texts.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/Models.h"
#include "models/ResidentInfo.h"
#include "views/ConfirmBoxView.h"
#include "views/boxes/RecruitShowListBoxView.h"
#include "views/boxes/ResidentBoxView.h"
#include "views/boxes/ResidentShowListBoxView.h"
#include "views/boxes/SelectWorkBoxView.h"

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
            if (auto* box = openNormal<ResidentBoxView>()) {
                box->showBox(bed->getResident());
            }
            break;
        case BedStateEmpty:
            if (hall->hasState(BedStateEmploying) || hall->hasState(BedStateEmployFinish)) {
                showTip(Configures::getInfo(InfoKeys::RecruitRunning));
            } else if (auto* box = openNormal<RecruitShowListBoxView>()) {
                box->showBox(bed);
            }
            break;
        case BedStateEmploying:
            showTip(Configures::getInfo(InfoKeys::RecruitRunning));
            break;
        case BedStateEmployFinish:
            if (auto* box = openNormal<ResidentShowListBoxView>()) {
                box->showBox(bed);
            }
            break;
        case BedStateExpend:
            expandBeds(hall);
            break;
    }
}

void BuildingController::factoryResidentGirdClick(FactoryInfo* factory, unsigned line) {
    if (factory == nullptr || line >= factory->getLineCount() || isLineLocked(factory, line)) {
        return;
    }
    if (ResidentInfo* worker = factory->getResident(line)) {
        if (auto* box = openNormal<ResidentBoxView>()) {
            box->showBox(worker);
        }
        return;
    }
    std::vector<ResidentInfo*> idle =
        Models::building->getResidents([](ResidentInfo* r) { return !r->hasJob(); });
    if (auto* box = openNormal<SelectWorkBoxView>()) {
        box->showBox(idle, factory, line);
    }
}

void BuildingController::startEmploy(engine::Node* node, BedInfo* bed, EmployType kind) {
    if (bed == nullptr || bed->getHall() == nullptr) {
        return;
    }
    HallInfo* hall = bed->getHall();
    const std::string market = QN::MarketChannelConfMgr::getInstance()->getMarketChannelName();
    if (market != "ios" && market != "google" && !hall->checkTodayEmployEnable(kind)) {
        if (auto* box = openTop<ConfirmBoxView>()) {
            box->showBox(formatInfo(255, Configures::getInfo(InfoKeys::RecruitDailyLimit).c_str(),
                                    Configures::system->employAdvanceMax));
        }
        return;
    }
    auto record = Configures::recruit->find(kind);
    if (record == Configures::recruit->end()) {
        engine::log("Recruit: no record for kind %u", static_cast<unsigned>(kind));
        return;
    }
    const int cost = record->second.cost;
    const unsigned index = bed->getIndex();
    auto held = keep(node);
    auto paid = [this, held, hall, index, kind](void*) {
        employPaid(held.get(), hall, index, kind);
    };
    switch (kind) {
        case EmployTypeAdvanced:
            updateDiamondCount(
                [paid, cost](void*) {
                    stats("高级招聘", 1, cost);
                    paid(nullptr);
                },
                cost, -1);
            break;
        case EmployTypeNormal:
            updateLetterCount(
                [paid, cost](void*) {
                    stats("普通招聘", 1, cost);
                    paid(nullptr);
                },
                cost, -1);
            break;
        case EmployTypeAdvert: {
            if (Controllers::ads == nullptr) {
                return;
            }
            auto request = std::make_shared<AdsRequestData>();
            request->style = AdsStyleVideoInstall;
            request->statsName = AdsController::kRecruitStatsName;
            request->giveRewards = false;
            request->confirmText = Configures::getInfo(InfoKeys::AdvertRecruit);
            Controllers::ads->showAds(
                request,
                [paid](int result, std::shared_ptr<AdsRequestData>) {
                    if (result == QN::AdsResultVideoWatched) {
                        paid(nullptr);
                    }
                },
                0);
            break;
        }
    }
}

void BuildingController::employPaid(engine::Node* node, HallInfo* hall, unsigned bed,
                                    EmployType kind) {
    // The hall must still be one of the building's floors (an advert may answer late).
    bool present = false;
    for (BaseFloorInfo* floor : Models::building->getFloors()) {
        present = present || floor == hall;
    }
    if (!present) {
        return;
    }
    if (hall->startEmploy(bed, kind) != 0) {
        showTip(Configures::getInfo(InfoKeys::RecruitNoCandidate));
    } else {
        refreshNode(node);
    }
    hall->incTodayEmployCount(kind);
    Models::building->dirty = true;
}

void BuildingController::cancelEmploy(engine::Node* node, BedInfo* bed) {
    if (bed == nullptr || bed->getHall() == nullptr) {
        return;
    }
    HallInfo* hall = bed->getHall();
    const unsigned index = bed->getIndex();
    auto held = keep(node);
    if (auto* box = openTop<ConfirmBoxView>()) {
        box->showBox(Configures::getInfo(InfoKeys::ConfirmCancelRecruit),
                     [hall, index, held](void*) {
                         refreshNode(held.get());
                         hall->cancelEmploy(index);
                         Models::building->dirty = true;
                     });
    }
}

void BuildingController::employResident(engine::Node* node, BedInfo* bed, unsigned candidate) {
    if (bed == nullptr) {
        return;
    }
    std::vector<ResidentInfo*> candidates = bed->getCandidates();
    if (candidate >= candidates.size()) {
        return;
    }
    Models::building->empolyNewResident(candidates[candidate], bed);
    Models::building->dirty = true;
    refreshNode(node);
    residentsChanged();
}

void BuildingController::hireResident(engine::Node* node, unsigned line, ResidentInfo* resident,
                                      FactoryInfo* factory) {
    if (resident == nullptr || factory == nullptr || line >= factory->getLineCount()) {
        return;
    }
    factory->setResident(resident, line);
    Models::building->dirty = true;
    refreshNode(node);
    residentsChanged();
}

void BuildingController::fireResident(engine::Node* node, ResidentInfo* resident) {
    if (resident == nullptr) {
        return;
    }
    if (resident->isWorking()) {
        showTip(Configures::getInfo(InfoKeys::ResidentBusy));
        return;
    }
    if (FactoryInfo* factory = resident->getFactory()) {
        factory->clearResident(static_cast<unsigned>(resident->getWork()));
    }
    Models::building->dirty = true;
    refreshNode(node);
    residentsChanged();
}

void BuildingController::expelResident(engine::Node* node, ResidentInfo* resident) {
    if (resident == nullptr || resident->getConfigure() == nullptr) {
        return;
    }
    const unsigned key = resident->getKey();
    const std::string text =
        formatInfo(255, Configures::getInfo(InfoKeys::ConfirmExpelResident).c_str(),
                   texts::tr(resident->getConfigure()->name).c_str());
    auto held = keep(node);
    if (auto* box = openTop<ConfirmBoxView>()) {
        box->showBox(text, [this, key, held](void*) {
            ResidentInfo* target = Models::building->getResident(key);
            if (target == nullptr) {
                return;
            }
            Models::building->expelResident(target);
            Models::building->dirty = true;
            refreshNode(held.get());
            residentsChanged();
        });
    }
}

void BuildingController::expandBeds(HallInfo* hall) {
    HallInfo* target = hall != nullptr ? hall : Models::building->getHall();
    if (target == nullptr) {
        return;
    }
    if (auto* box = openTop<ConfirmBoxView>()) {
        box->showBox(Configures::getInfo(InfoKeys::ConfirmBuyBeds), [this, target](void*) {
            updateDiamondCount(
                [target](void*) {
                    target->addCapacity();
                    Models::building->dirty = true;
                    stats("扩容床位", 1, 100.0);
                },
                kExpandBedsPrice, -1);
        });
    }
}
