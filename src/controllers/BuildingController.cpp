#include "controllers/BuildingController.h"

#include <cmath>
#include <memory>

#include "component/ads/AdsRequest.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/stats/StatsCollector.h"
#include "configures/Configures.h"
#include "controllers/AdsController.h"
#include "controllers/Controllers.h"
#include "controllers/UserController.h"
#include "core/NotificationStatus.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "models/BuildingInfo.h"
#include "models/CollectionRoomInfo.h"
#include "models/ElevatorInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/ResidentInfo.h"
#include "models/RoughInfo.h"
#include "models/UserInfo.h"
#include "views/BaseSceneView.h"
#include "views/ConfirmBoxView.h"
#include "views/boxes/FactoryBoxView.h"
#include "views/boxes/FloorSelectBoxView.h"
#include "views/boxes/HallBoxView.h"
#include "views/boxes/RecruitShowListBoxView.h"
#include "views/boxes/ResidentBoxView.h"
#include "views/boxes/ResidentShowListBoxView.h"
#include "views/boxes/SelectWorkBoxView.h"
#include "views/boxes/StoreRoomBoxView.h"
#include "views/boxes/UnLockBoxView.h"
#include "views/boxes/UnLockBuildingBoxView.h"
#include "views/boxes/UnLockFloorBoxView.h"

namespace {

void noOp(void*) {}

// Keeps a node alive while an action waits for a payment or an advert.
std::shared_ptr<engine::Node> keep(engine::Node* node) {
    if (node == nullptr) {
        return nullptr;
    }
    node->retain();
    return std::shared_ptr<engine::Node>(node, [](engine::Node* n) { n->release(); });
}

template <class Box>
Box* openNormal() {
    BaseSceneView* scene = BaseSceneView::running();
    return scene != nullptr ? scene->normalBoxes->createBox<Box>() : nullptr;
}

template <class Box>
Box* openTop() {
    BaseSceneView* scene = BaseSceneView::running();
    return scene != nullptr ? scene->topBoxes->createBox<Box>() : nullptr;
}

void stats(const char* item, int count, double price) {
    QN::StatsCollector::getInstance()->buyItemByVMoney(item, count, price);
}

}  // namespace

void BuildingController::refreshNode(engine::Node* node) {
    if (node != nullptr && node->getParent() != nullptr) {
        node->removeFromParent();
    }
}

int BuildingController::activatedFactories() {
    return Models::building->getFloorCount(FloorTypeFactory, true);
}

bool BuildingController::isLineLocked(FactoryInfo* factory, unsigned line) {
    GoodsConfigure* goods = factory->getLineGoods(line);
    return goods == nullptr || goods->unlock >= activatedFactories();
}

void BuildingController::residentsChanged() {
    std::vector<ResidentInfo*> residents = Models::building->getResidents();
    if (Controllers::user != nullptr) {
        Controllers::user->updateAchievement(AchievementType::Residents, &residents);
    }
}

// ---- floors ---------------------------------------------------------------------------------

int BuildingController::fastBuildPrice(BaseFloorInfo* floor) {
    BuildingConfigure* level = Models::building->getConfigure();
    const float rate = level != nullptr ? level->valueMinute / 60.0f : 0.0f;
    return static_cast<int>(std::ceil(static_cast<float>(floor->getLeftTime()) * rate));
}

void BuildingController::clickFloor(engine::Node* /*node*/, BaseFloorInfo* floor) {
    if (floor == nullptr) {
        return;
    }
    BuildingInfo* building = Models::building;
    ElevatorInfo* elevator = building->getElevator();
    if (elevator != nullptr && elevator->getState() == ElevatorAccepted) {
        if (static_cast<int>(floor->getNumber()) == elevator->getTargetFloor()) {
            elevator->setState(ElevatorDelivering);
            if (hooks_.sendPoster) {
                hooks_.sendPoster(floor->getNumber());
            }
            if (hooks_.closeElevatorBox) {
                hooks_.closeElevatorBox();
            }
        } else {
            const std::string name =
                elevator->getPassenger() != nullptr ? elevator->getPassenger()->name : "";
            showTip(formatInfo(255, Configures::getInfo(InfoKeys::ElevatorWrongFloor).c_str(),
                               name.c_str()));
        }
        return;
    }
    if (floor->isBuilding()) {
        if (hooks_.showQuickFitment) {
            hooks_.showQuickFitment(floor, fastBuildPrice(floor));
        }
        return;
    }
    if (floor->isActivated()) {
        switch (floor->getType()) {
            case FloorTypeHall:
                if (auto* box = openNormal<HallBoxView>()) {
                    box->showBox(static_cast<HallInfo*>(floor));
                }
                break;
            case FloorTypeFactory: {
                auto* factory = static_cast<FactoryInfo*>(floor);
                const int step = hooks_.guideStep ? hooks_.guideStep() : -1;
                const bool guided = !Models::user->isGuideFinish() && step != -1 && step != 14;
                if (!guided && !factory->getStockedGoods().empty()) {
                    collectGoods(factory, hooks_.frontGoods ? hooks_.frontGoods(factory) : nullptr);
                } else if (auto* box = openNormal<FactoryBoxView>()) {
                    box->showBox(factory);
                }
                break;
            }
            case FloorTypeCollectionRoom:
                if (auto* box = openTop<StoreRoomBoxView>()) {
                    box->showBox(static_cast<CollectionRoomInfo*>(floor));
                }
                break;
            case FloorTypeRough:
                if (auto* box = openNormal<FloorSelectBoxView>()) {
                    box->showBox(static_cast<RoughInfo*>(floor));
                }
                break;
            default:
                break;
        }
        return;
    }
    // Built and not yet activated: activate it.
    floor->activateFloor();
    building->updateConfigure();
    if (building->getConfigure() != nullptr && Models::order != nullptr) {
        Models::order->updateOrderCapacity(building->getConfigure()->orderMax);
    }
    const int factories = activatedFactories();
    if (floor->getType() == FloorTypeFactory && Controllers::user != nullptr) {
        Controllers::user->updateAchievement(AchievementType::FactoryFloors,
                                             toNotificationWord(factories));
    }
    if (factories >= Configures::system->collectionRoomOpenLimit &&
        building->getCollectionRoom() == nullptr) {
        auto found = Configures::floors->find(BaseFloorInfo::kCollectionRoomKey);
        if (found != Configures::floors->end()) {
            building->fastBuildFloor(&found->second);
        } else {
            engine::log("Building: no collection room record %u",
                        BaseFloorInfo::kCollectionRoomKey);
        }
    }
    building->dirty = true;
}

void BuildingController::floorActivated(BaseFloorInfo* floor, int index) {
    BuildingConfigure* level = Models::building->getConfigure();
    if (level == nullptr || level->num != Models::building->getHallAndFactoryCount(false)) {
        return;
    }
    if (index >= 0 && static_cast<std::size_t>(index) < level->unlockFactory.size()) {
        if (auto* box = openTop<UnLockBuildingBoxView>()) {
            box->showBox(level->unlockFactory[static_cast<std::size_t>(index)],
                         [this, floor, index](void*) { floorActivated(floor, index + 1); });
        }
        return;
    }
    if (!level->unlockMaterial.empty()) {
        if (auto* box = openTop<UnLockBoxView>()) {
            box->showBox(noOp);
        }
    }
}

void BuildingController::startDecorateFloor(engine::Node* node, RoughInfo* rough,
                                            FloorConfigure* record) {
    if (rough == nullptr || record == nullptr) {
        return;
    }
    BuildingInfo* building = Models::building;
    const int n = building->getFloorCount(record, false);
    if (n < 0 || static_cast<std::size_t>(n) >= record->buildUnlock.size()) {
        return;
    }
    const auto slot = static_cast<std::size_t>(n);
    if (static_cast<unsigned>(activatedFactories()) < record->buildUnlock[slot]) {
        return;
    }
    if (building->hasBuildingFloor()) {
        showTip(Configures::getInfo(InfoKeys::OtherFloorDecorating));
        return;
    }
    const int cost = slot < record->cost.size() ? record->cost[slot] : 0;
    const unsigned number = rough->getNumber();
    auto held = keep(node);
    updateCoinCount(
        [number, record, held](void*) {
            // The rough floor is looked up again: the lack box may have stood open a while.
            auto* target = dynamic_cast<RoughInfo*>(Models::building->getFloor(number));
            if (target == nullptr) {
                return;
            }
            Models::building->decorateFloor(target, record);
            Models::building->dirty = true;
            refreshNode(held.get());
        },
        cost, -1);
}

void BuildingController::fastBuild(BaseFloorInfo* floor) {
    if (floor == nullptr || !floor->isBuilding()) {
        return;
    }
    const int price = fastBuildPrice(floor);
    const unsigned number = floor->getNumber();
    updateDiamondCount(
        [number, price](void*) {
            if (BaseFloorInfo* target = Models::building->getFloor(number)) {
                target->fastBuild();
                Models::building->dirty = true;
            }
            stats("快速装修", 1, price);
        },
        price, -1);
}

void BuildingController::clickExpandFloor() {
    BuildingInfo* building = Models::building;
    BuildingExpandConfigure* next = building->getNextExpand();
    if (next == nullptr) {
        showTip(Configures::getInfo(InfoKeys::NoMoreExpansion));
        return;
    }
    if (building->getFloorCount(FloorTypeRough, false) > 0) {
        showTip(Configures::getInfo(InfoKeys::DecorateRoughFirst));
        return;
    }
    if (auto* box = openTop<UnLockFloorBoxView>()) {
        box->showBox(next);
    }
}

void BuildingController::expandFloor(engine::Node* node, BuildingExpandConfigure* expansion) {
    if (expansion == nullptr || expansion != Models::building->getNextExpand()) {
        return;
    }
    auto held = keep(node);
    updateStuffCount(
        [expansion, held](void*) {
            if (expansion != Models::building->getNextExpand()) {
                return;
            }
            Models::building->expandFloor();
            Models::building->dirty = true;
            refreshNode(held.get());
            QN::StatsCollector::getInstance()->setLevel(
                static_cast<int>(Models::building->getFloors().size()));
        },
        expansion->expandStuff, -1);
}

void BuildingController::expandSingleFloor(engine::Node* /*node*/, unsigned stuffKey) {
    BuildingExpandConfigure* next = Models::building->getNextExpand();
    if (next == nullptr) {
        showTip(Configures::getInfo(InfoKeys::NoMoreExpansion));
        return;
    }
    auto wanted = next->expandStuff.find(stuffKey);
    const int required = wanted != next->expandStuff.end() ? wanted->second : 0;
    const int need = required - Models::user->getStuffCount(stuffKey);
    if (need < 1) {
        return;
    }
    auto found = Configures::stuff->find(stuffKey);
    const int unit = found != Configures::stuff->end() ? found->second.diamond : 0;
    const int price = need * unit;
    updateDiamondCount(
        [this, stuffKey, need, price](void*) {
            updateStuffCount(nullptr, stuffKey, need, 1);
            stats("楼层扩容材料", need, price);
        },
        price, -1);
}

// ---- factory box ----------------------------------------------------------------------------

int BuildingController::getBagLeftSpace() {
    UserInfo* user = Models::user;
    BagConfigure* bag = user->getBag();
    long long left =
        (bag != nullptr ? bag->storage : 0) - static_cast<long long>(user->getGoodsCount());
    for (BaseFloorInfo* floor : Models::building->getFloors()) {
        if (floor->getType() == FloorTypeFactory) {
            left -= static_cast<long long>(
                static_cast<FactoryInfo*>(floor)->getCollectingGoods().size());
        }
    }
    return static_cast<int>(left);
}

void BuildingController::clickFactoryGrid(FactoryInfo* factory, unsigned slot) {
    if (factory == nullptr) {
        return;
    }
    const std::size_t size = factory->getGridSize();
    if (slot == size) {
        const int price = factory->getUnlockGridCostDiamond();
        updateDiamondCount(
            [factory, price](void*) {
                factory->addCapacity();
                Models::building->dirty = true;
                stats("扩充工厂格子", 1, price);
            },
            price, -1);
        return;
    }
    StockingGoodsInfo* job = slot < size ? factory->getWaitingGoods(slot) : nullptr;
    if (job == nullptr) {
        return;
    }
    GoodsConfigure* basic = Configures::getBasicGoods();
    long long others = 0;
    for (const auto& [key, count] : job->getCost()) {
        if (basic != nullptr && key == basic->id) {
            if (Models::user->getWarehouseLeftSpace() < static_cast<float>(count)) {
                showTip(Configures::getInfo(InfoKeys::RefundNoWarehouseRoom));
                return;
            }
        } else {
            others += count;
        }
    }
    if (others > getBagLeftSpace()) {
        showTip(Configures::getInfo(InfoKeys::RefundNoBagRoom));
        return;
    }
    const CountMap refund = job->getCost();
    updateGoodsCount(nullptr, refund, 1);
    factory->cancelStock(slot);  // the returned job is freed here
    Models::building->dirty = true;
}

void BuildingController::startStockGoods(FactoryInfo* factory, unsigned line) {
    if (factory == nullptr || !factory->isActivated() || factory->isBuilding() ||
        line >= factory->getLineCount() || isLineLocked(factory, line)) {
        return;
    }
    if (factory->getWaitingGoodsCount() == static_cast<int>(factory->getGridSize())) {
        showTip(Configures::getInfo(InfoKeys::FactoryQueueFull));
        return;
    }
    updateGoodsCount(
        [factory, line](void*) {
            factory->addToStockList(line);
            Models::building->dirty = true;
        },
        factory->getStockCost(line), -1);
}

void BuildingController::fastStock(FactoryInfo* factory) {
    StockingGoodsInfo* job = factory != nullptr ? factory->getStockingGoods() : nullptr;
    if (job == nullptr) {
        return;
    }
    const int price = job->getFastStockNeedDiamond();
    updateDiamondCount(
        [factory, price](void*) {
            if (factory->getStockingGoods() == nullptr) {
                return;
            }
            factory->finishStock();
            Models::building->dirty = true;
            stats("快速卖货", 1, price);
        },
        price, -1);
}

void BuildingController::collectGoods(FactoryInfo* factory, engine::Node* goodsNode) {
    if (factory == nullptr || factory->getStockedGoods().empty()) {
        return;
    }
    if (getBagLeftSpace() < 1) {
        if (auto* box = openNormal<FactoryBoxView>()) {
            box->showBox(factory);
        }
        showTip(Configures::getInfo(InfoKeys::BagFull));
        return;
    }
    const unsigned key = goodsNode != nullptr ? static_cast<unsigned>(goodsNode->getTag())
                                              : factory->getStockedGoods().begin()->first;
    if (factory->getStockedGoods().count(key) == 0) {
        return;
    }
    if (hooks_.playCollectAnimate && goodsNode != nullptr) {
        hooks_.playCollectAnimate(goodsNode, kCollectGoodsFlight, factory);
    }
    factory->collectStockedGoods(key);
}

void BuildingController::finishCollectGoods(FactoryInfo* factory, unsigned key) {
    if (factory == nullptr || factory->getCollectingGoods().count(key) == 0) {
        return;
    }
    const unsigned goods = factory->finishCollect(key);
    updateGoodsCount(nullptr, goods, 1, 1);
    Models::building->dirty = true;
    if (Controllers::user != nullptr) {
        Controllers::user->updateAchievement(AchievementType::GoodsCollected, nullptr);
    }
}

void BuildingController::collectStuff(FactoryInfo* factory, engine::Node* stuffNode) {
    if (factory == nullptr || factory->getDroppedStuff().empty()) {
        return;
    }
    const unsigned key = stuffNode != nullptr ? static_cast<unsigned>(stuffNode->getTag())
                                              : factory->getDroppedStuff().begin()->first;
    if (factory->getDroppedStuff().count(key) == 0) {
        return;
    }
    if (hooks_.playCollectAnimate && stuffNode != nullptr) {
        hooks_.playCollectAnimate(stuffNode, kCollectStuffFlight, factory);
    }
    const unsigned stuff = factory->collectDroppedStuff(key);
    updateStuffCount(nullptr, stuff, 1, 1);
}

void BuildingController::upgradeFactory(FactoryInfo* factory) {
    if (factory == nullptr || factory->isFullLevel() || !factory->isAbleToUpgrade()) {
        return;
    }
    factory->upgradeLevel();
    Models::building->dirty = true;
}

// ---- residents ------------------------------------------------------------------------------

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
                   resident->getConfigure()->name.c_str());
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

// ---- elevator -------------------------------------------------------------------------------

void BuildingController::elevatorTaskStartSelect(engine::Node* menu) {
    ElevatorInfo* elevator = Models::building->getElevator();
    if (elevator == nullptr) {
        return;
    }
    elevator->setState(ElevatorAccepted);
    if (hooks_.showElevatorBox) {
        hooks_.showElevatorBox(menu, elevator);
    }
}

void BuildingController::cancelElevatorTask(engine::Node* /*menu*/) {
    ElevatorInfo* elevator = Models::building->getElevator();
    if (elevator == nullptr) {
        return;
    }
    elevator->setState(ElevatorIdle);
    if (hooks_.closeElevatorBox) {
        hooks_.closeElevatorBox();
    }
    if (hooks_.removeWaitingPassenger) {
        hooks_.removeWaitingPassenger();
    }
}

void BuildingController::finishElevatorTask(engine::Node* buildingView) {
    ElevatorInfo* elevator = Models::building->getElevator();
    if (elevator == nullptr || elevator->getState() != ElevatorDelivering) {
        return;
    }
    const int count = static_cast<int>(elevator->getRewardCount());
    switch (elevator->getRewardType()) {
        case BazaariumItemCoin:
            updateCoinCount(nullptr, count, 1);
            break;
        case BazaariumItemDiamond:
            updateDiamondCount(nullptr, count, 1);
            break;
        case BazaariumItemGoods:
            if (GoodsConfigure* basic = Configures::getBasicGoods()) {
                updateGoodsCount(nullptr, basic->id, count, 1);
            }
            break;
        default:
            break;
    }
    elevator->setState(ElevatorRewarded);
    if (Controllers::user != nullptr) {
        Controllers::user->updateAchievement(AchievementType::ElevatorTasks, nullptr);
    }
    if (hooks_.showElevatorReward) {
        hooks_.showElevatorReward(buildingView, elevator);
    }
    offerElevatorAdvert();
}

void BuildingController::offerElevatorAdvert() {
    QN::AdsRequest* switches = QN::AdsRequest::getInstance();
    if (Controllers::ads == nullptr || !switches->getIsShowAds()) {
        return;
    }
    const AdsStyles style =
        switches->isShowRandAds(QN::AdsRandVideo) ? AdsStyleVideo : AdsStylePopUp;
    const std::map<AdsRewardType, int> rewards{{AdsRewardDiamond, 1}};
    if (!Controllers::ads->checkEnable(style, AdsController::kElevatorStatsName, rewards, false)) {
        return;
    }
    auto request = std::make_shared<AdsRequestData>();
    request->style = style;
    request->statsName = AdsController::kElevatorStatsName;
    request->rewards = rewards;
    request->giveRewards = true;
    request->confirmText = formatInfo(255, Configures::getInfo(InfoKeys::AdvertOffer).c_str(),
                                      Configures::getInfo(InfoKeys::DiamondName).c_str());
    request->elevator = true;
    Controllers::ads->showAds(
        request, [](int, std::shared_ptr<AdsRequestData>) {}, 0);
}

void BuildingController::elevatorTaskEnded(engine::Node* /*node*/) {
    if (ElevatorInfo* elevator = Models::building->getElevator()) {
        elevator->setState(ElevatorIdle);
    }
}
