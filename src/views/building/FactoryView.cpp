/*
 * Draws a factory floor from its FactoryInfo: the state icon with the stocking countdown, the
 * workers, and the goods and stuff lying about. init() subscribes to the factory's events and then
 * draws what the model already holds; later events add or remove single sprites, found by key in
 * two maps, or refresh the icon through activatedChange(). While the factory is stocking, a
 * repeating timer drives updateStocking(). On a suspended floor that only stores the figures,
 * which showSkippedTicks() puts on the icon later.
 */
#include "views/building/FactoryView.h"

#include <cstdint>

#include "configures/Configures.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "core/NotificationManager.h"
#include "core/Texts.h"
#include "core/TimerManager.h"
#include "core/Utils.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "models/FactoryInfo.h"
#include "models/ResidentInfo.h"
#include "models/StockingGoodsInfo.h"
#include "views/building/ScreenCommon.h"

FactoryView* FactoryView::create(BaseFloorInfo* floor) {
    return makeFloorView(new FactoryView(floor));
}

FactoryView::~FactoryView() {
    // The timer repeats forever and its callback holds this view, so it has to end with the view.
    stopStockingTimer();
}

FactoryInfo* FactoryView::getFactory() const {
    // Null for a floor that is not a factory. init() refuses such a floor, which is why the other
    // methods use the result unchecked.
    return dynamic_cast<FactoryInfo*>(floor_);
}

bool FactoryView::init() {
    FactoryInfo* factory = getFactory();
    if (factory == nullptr || !BaseFloorView::init()) {
        return false;
    }
    auto* hub = NotificationManager::getInstance();
    // The handlers ignore their FactoryInfo argument and act on this view's own factory, so each
    // registration names that factory as the sender.
    void* sender = factory;
    // Sets the waiting icon directly and leaves the timer alone; updateStocking() stops it at the
    // first tick that finds the factory no longer stocking.
    hub->observe<FactoryStatus::StockFinished>(
        [this](FactoryInfo*, StockedGoodsMap* units) {
            if (units != nullptr) {
                for (const auto& [key, goods] : *units) {
                    addMaterial(key, goods);
                }
            }
            updateStateIcon("items/state_waiting.png", 0, 1, "");
        },
        this, PriorityLevel3, sender);
    // The map entry has to go along with the sprite: addMaterial() ignores a key it still finds
    // there, and the pointer would outlast its place in the scene. A key without a sprite only
    // plays the sound.
    hub->observe<FactoryStatus::StockedGoodsCollected>(
        [this](FactoryInfo*, unsigned key) {
            screen::playEffect(AudioEffects::CollectGoods);
            auto found = goods_.find(key);
            if (found != goods_.end()) {
                found->second->removeFromParent();
                goods_.erase(found);
            }
        },
        this, PriorityLevel3, sender);
    hub->observe<FactoryStatus::DroppedStuffCollected>(
        [this](FactoryInfo*, unsigned key) {
            auto found = stuff_.find(key);
            if (found != stuff_.end()) {
                found->second->removeFromParent();
                stuff_.erase(found);
            }
        },
        this, PriorityLevel3, sender);
    // The event carries only the key, so the stuff itself is looked up in the model, which must
    // already hold it when the event is sent.
    hub->observe<FactoryStatus::StuffDropped>(
        [this](FactoryInfo*, unsigned key) {
            const auto& dropped = getFactory()->getDroppedStuff();
            auto found = dropped.find(key);
            if (found == dropped.end()) {
                engine::log("Factory %u: no dropped stuff %u", floor_->getNumber(), key);
                return;
            }
            addStuff(key, found->second);
        },
        this, PriorityLevel3, sender);
    hub->observe<FactoryStatus::StockStarted>(
        [this](FactoryInfo*, StockingGoodsInfo*) { activatedChange(); }, this, PriorityLevel3,
        sender);
    hub->observe<FactoryStatus::WorkerAssigned>([this](FactoryInfo*, unsigned) { addResident(); },
                                                this, PriorityLevel3, sender);
    hub->observe<FactoryStatus::WorkerRemoved>(
        [this](FactoryInfo*, unsigned resident) { residentExpel(resident); }, this, PriorityLevel3,
        sender);

    // Events report only changes, so what the factory held before this view existed is drawn here
    // once. A loaded factory in the middle of stocking gets its timer this way too.
    activatedChange();
    addResident();
    for (const auto& [key, goods] : factory->getStockedGoods()) {
        addMaterial(key, goods);
    }
    for (const auto& [key, stuff] : factory->getDroppedStuff()) {
        addStuff(key, stuff);
    }
    return true;
}

void FactoryView::onStateChanged(FloorStatus const& status, void* sender, void* data) {
    BaseFloorView::onStateChanged(status, sender, data);
    activatedChange();
}

void FactoryView::stopStockingTimer() {
    // Zero means no timer, so calling this again does nothing.
    if (stockingTimer_ != 0) {
        TimerManager::getInstance()->stop(stockingTimer_);
        stockingTimer_ = 0;
    }
}

void FactoryView::showStocking() {
    StockingGoodsInfo* job = getFactory()->getStockingGoods();
    GoodsConfigure* goods = job != nullptr ? job->getGoods() : nullptr;
    // Without a job or its goods the icon stays as it was.
    if (goods == nullptr) {
        return;
    }
    const std::string picture =
        screen::pictureName("material/material_%d.png", static_cast<int>(goods->id));
    updateStateIcon(picture.c_str(), job->getLeftTime(), job->getTotalTime(),
                    texts::tr(goods->name));
}

void FactoryView::activatedChange() {
    FactoryInfo* factory = getFactory();
    // A floor that is not activated or is still being built keeps the icon it has, and no timer is
    // started for it.
    if (!factory->isActivated() || factory->isBuilding()) {
        return;
    }
    if (factory->hasState(FactoryStateIdle)) {
        updateStateIcon("items/state_waiting.png", 0, 1, "");
    } else if (factory->hasState(FactoryStateStocking)) {
        // Shown at once, so that the icon does not wait for the first tick.
        showStocking();
        // This method can run several times during one job. Without the stop, the new id would
        // overwrite the old one and the earlier timer could no longer be stopped.
        stopStockingTimer();
        stockingTimer_ = TimerManager::getInstance()->alloc(
            [this](void*) { updateStocking(nullptr); }, 1, 0, TimerManager::kRepeatForever);
    }
}

void FactoryView::updateStocking(void*) {
    // The timer ends itself here, whichever way the stocking ended.
    if (!getFactory()->hasState(FactoryStateStocking)) {
        stopStockingTimer();
        return;
    }
    if (isSuspended()) {
        // Out of view: only the figures; the icon shows them when the floor comes back.
        if (StockingGoodsInfo* job = getFactory()->getStockingGoods()) {
            // Each hidden tick overwrites the last, so only the newest figures are kept.
            skippedLeft_ = job->getLeftTime();
            skippedTotal_ = job->getTotalTime();
        }
        return;
    }
    showStocking();
}

void FactoryView::showSkippedTicks() {
    BaseFloorView::showSkippedTicks();
    const long left = skippedLeft_;
    // Cleared before the checks below, so that figures from one absence cannot turn up after a
    // later one. If the last hidden tick stored 40 left of 60, this return shows 40 of 60, and the
    // next shows nothing unless new ticks were skipped.
    skippedLeft_ = -1;
    StockingGoodsInfo* job = getFactory()->getStockingGoods();
    GoodsConfigure* goods = job != nullptr ? job->getGoods() : nullptr;
    if (left < 0 || stockingTimer_ == 0 || goods == nullptr) {
        return;  // nothing skipped, or the stocking ended meanwhile (its own event showed it)
    }
    const std::string picture =
        screen::pictureName("material/material_%d.png", static_cast<int>(goods->id));
    updateStateIcon(picture.c_str(), left, skippedTotal_, texts::tr(goods->name));
}

void FactoryView::addResident() {
    // Builds the whole list anew each time, leaving out empty places and residents without a
    // configure; showResident() is called even when the list is empty.
    std::vector<ResidentConfigure*> list;
    for (ResidentInfo* resident : getFactory()->getResidents()) {
        if (resident != nullptr && resident->getConfigure() != nullptr) {
            list.push_back(resident->getConfigure());
        }
    }
    showResident(list);
}

// Puts a picture at a random spot in a band 200 wide and 20 high, and makes it swell or shrink to
// `pulse` and back, one second each way. The caller has to record the sprite in its map.
engine::Sprite* FactoryView::lay(const std::string& picture, unsigned key, float scale,
                                 float pulse) {
    auto* sprite = engine::Sprite::create(picture);
    const auto x = static_cast<float>(Utils::getRandomNumber(100, 300));
    const auto y = static_cast<float>(Utils::getRandomNumber(190, 210));
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(x, y);
    sprite->setScale(scale);
    // The key travels on the sprite, as user data and as tag, so that code handed only the sprite
    // can tell which entry it stands for.
    sprite->setUserData(reinterpret_cast<void*>(static_cast<std::uintptr_t>(key)));
    sprite->setTag(static_cast<int>(key));
    addChild(sprite, kLyingZ);
    // The floor's decorative loops (this pulse, the hop, the twinkles) move at the paced rate,
    // every other frame: they look the same, and a still tower presents half the frames.
    sprite->runAction(engine::Paced::create(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(1, pulse), engine::ScaleTo::create(1, scale)))));
    return sprite;
}

void FactoryView::addMaterial(unsigned key, GoodsConfigure* goods) {
    // A key already lying there is left alone: a second sprite would replace the first in the map,
    // and the first could then no longer be found for removal.
    if (goods == nullptr || goods_.count(key) != 0) {
        return;
    }
    goods_[key] = lay(screen::pictureName("material/material_%d.png", static_cast<int>(goods->id)),
                      key, 0.75f, 0.85f);
}

void FactoryView::addStuff(unsigned key, StuffConfigure* stuff) {
    if (stuff == nullptr || stuff_.count(key) != 0) {
        return;
    }
    // Stuff shrinks slightly in its pulse, from 0.8 to 0.75, while goods grow from 0.75 to 0.85.
    engine::Sprite* sprite = lay(
        screen::pictureName("stuff/stuff_%d.png", static_cast<int>(stuff->id)), key, 0.8f, 0.75f);
    stuff_[key] = sprite;
    invitePickUp(sprite);
}

void FactoryView::invitePickUp(engine::Sprite* sprite) {
    // Now and then it hops, landing with a little bounce, as a thing dropped on the floor does.
    sprite->runAction(engine::Paced::create(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(kHopPause), engine::MoveBy::create(kHopSeconds, {0, kHopHeight}),
        engine::MoveBy::create(kHopSeconds, {0, -kHopHeight}),
        engine::MoveBy::create(kHopSeconds / 2, {0, kHopHeight / 3}),
        engine::MoveBy::create(kHopSeconds / 2, {0, -kHopHeight / 3})))));
    // Two twinkles at its corners, out of step with each other.
    const engine::Size size = sprite->getContentSize();
    // These points are in the sprite's own unscaled space, so the twinkles follow its hop and its
    // pulse.
    const engine::Vec2 corners[] = {{size.width * 0.95f, size.height},
                                    {size.width * 0.05f, size.height * 0.4f}};
    float delay = 0;
    for (const engine::Vec2& at : corners) {
        auto* sparkle = engine::Sprite::create(kSparklePicture);
        sparkle->setName("sparkle");
        sparkle->setPosition(at);
        // Small and invisible is also how each round ends, so the loop restarts without a jump.
        sparkle->setScale(0.3f);
        sparkle->setOpacity(0);
        sprite->addChild(sparkle, 1);
        // The delay taken at the start is given back in the final rest, so both rounds last 0.7 +
        // 1.2 = 1.9 seconds and the twinkles keep their distance.
        sparkle->runAction(
            engine::Paced::create(engine::RepeatForever::create(engine::Sequence::create(
                engine::DelayTime::create(delay),
                engine::Spawn::create(engine::FadeIn::create(kTwinkleSeconds),
                                      engine::ScaleTo::create(kTwinkleSeconds, kTwinkleScale),
                                      engine::RotateBy::create(kTwinkleSeconds, 45)),
                engine::Spawn::create(engine::FadeOut::create(kTwinkleSeconds),
                                      engine::ScaleTo::create(kTwinkleSeconds, 0.3f),
                                      engine::RotateBy::create(kTwinkleSeconds, 45)),
                engine::DelayTime::create(kTwinkleRest - delay)))));
        // The two delays are 0 and 0.6. The delay must not pass kTwinkleRest, or the final rest
        // would turn negative; a fourth corner would reach 1.8.
        delay += kTwinkleRest / 2;
    }
}

engine::Sprite* FactoryView::getFrontGoods() const {
    // The map is ordered by key, so its first entry has the smallest.
    return goods_.empty() ? nullptr : goods_.begin()->second;
}

// Picks up the stuff under the finger and returns true when some was hit; goods are not tested
// here. Where pieces overlap, the one with the smallest key wins.
bool FactoryView::onTouchBeganFloor(engine::Touch* touch) {
    if (stuff_.empty()) {
        return false;
    }
    const engine::Vec2 point = convertTouchToNodeSpace(touch);
    for (const auto& [key, sprite] : stuff_) {
        const engine::Size size = sprite->getContentSize();
        const engine::Vec2 at = sprite->getPosition();
        // The anchor is the lower left corner, so the box runs up and right from the position. The
        // size is the unscaled one: a picture 50 wide, drawn 40 wide at scale 0.8, takes touches
        // across 50.
        if (point.x >= at.x && point.x <= at.x + size.width && point.y >= at.y &&
            point.y <= at.y + size.height) {
            if (Controllers::building != nullptr) {
                Controllers::building->collectStuff(getFactory(), sprite);
            }
            // Leaves the loop straight after the call, because a DroppedStuffCollected event
            // raised during it erases from the map being walked. The touch counts as used even
            // without a controller.
            return true;
        }
    }
    return false;
}

// Picking up happens when the touch begins, so a move has nothing left to do.
void FactoryView::onTouchMoveFloor(engine::Touch*) {}
