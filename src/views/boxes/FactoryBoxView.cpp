/*
 * Shows one factory: its waiting queue, the job in production with a countdown, the products it
 * can make with their workers and inputs, and its upgrade state. showBox draws the four parts and
 * then subscribes to changes, and each notification redraws only the parts it affects. Clicks
 * change nothing here; they go to the building controller with the factory and an index kept in
 * the widget's user data, and the view follows when a notification arrives. The drawing methods
 * reuse the same widgets, so each sets both the shown and the hidden state.
 */
#include "views/boxes/FactoryBoxView.h"

#include <cstdint>
#include <string>

#include "configures/Configures.h"
#include "controllers/BaseController.h"
#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "core/NotificationManager.h"
#include "core/Texts.h"
#include "core/Utils.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/Models.h"
#include "models/ResidentInfo.h"
#include "models/StockingGoodsInfo.h"
#include "models/UserInfo.h"
#include "views/PuritySpriteFactory.h"
#include "views/ViewEffects.h"
#include "views/building/ResidentView.h"
#include "views/common/Widgets.h"

namespace {

using widgets::asUserData;
using widgets::child;
using widgets::setPicture;
using widgets::setText;
using widgets::show;
using widgets::userDataOf;
using widgets::widget;

constexpr AudioEffects kEffectClick = AudioEffects::Click;
constexpr AudioEffects kEffectQueue = AudioEffects::Produce;
constexpr float kProductScale = 1.2f;
constexpr float kInputScale = 0.7f;
constexpr float kGreyHeartScale = 0.3f;
constexpr float kWorkerScale = 0.7f;
// Each product tile has the places "material1" to "material3"; further inputs are not drawn.
constexpr int kInputsShown = 3;
constexpr int kOwnedCap = 1000;
constexpr int kTextLimit = 255;

using engine::ui::Widget;

std::string materialPicture(unsigned key) {
    return "material/material_" + std::to_string(key) + ".png";
}

std::string times(int count) {
    return std::string("x").append(std::to_string(count));
}

// "x%d" of a queued or running job: from level 2 on, for two units or more.
void showJobCount(engine::Node* label, unsigned level, int count) {
    // Five units at level 1 show no count, and neither does one unit at level 3; two units at
    // level 2 show "x2".
    const bool shown = level >= 2 && count >= 2;
    show(label, shown);
    if (shown) {
        setText(label, times(count));
    }
}

std::string countdownText(int seconds) {
    return Utils::timeSplit(seconds, Configures::getInfo(InfoKeys::TimeUnits));
}

// "owned/needed", with a stock beyond a thousand written "1000+".
std::string inputText(int owned, int needed) {
    // Exactly 1000 is still written out: 1000 owned against 5 reads "1000/5", 1001 reads
    // "1000+/5".
    if (owned > kOwnedCap) {
        return std::to_string(kOwnedCap) + "+/" + std::to_string(needed);
    }
    return std::to_string(owned) + "/" + std::to_string(needed);
}

BuildingController* building() {
    return Controllers::building;
}

}  // namespace

bool FactoryBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("workShop.csb");
    countdownLabel_ = dynamic_cast<engine::ui::TextBMFont*>(child(panel_, "lbTime"));
    fastPriceLabel_ =
        dynamic_cast<engine::ui::TextBMFont*>(child(child(panel_, "btnFast"), "lbCount"));
    // These widgets are dereferenced without further checks by the drawing methods, so a layout
    // lacking one of them must be refused here.
    if (panel_ == nullptr || countdownLabel_ == nullptr || fastPriceLabel_ == nullptr ||
        child(panel_, "item0") == nullptr || child(panel_, "btnAdd") == nullptr) {
        engine::log("FactoryBoxView: workShop.csb lacks its widgets");
        return false;
    }
    addChild(panel_);
    return true;
}

void FactoryBoxView::showBox(FactoryInfo* factory) {
    factory_ = factory;
    // Without a factory the box opens with its layout as loaded. The drawing methods use factory_
    // unchecked, so none may run, and no observer may be registered that would run them later.
    if (factory_ == nullptr) {
        scaleOut();
        return;
    }
    stockQueueInit();
    makeMaterialChange();
    addMaterialQueueInit();
    refreshFactoryLevel();
    observe();
    scaleOut();
}

void FactoryBoxView::onOpenAnimationFinished() {
    addButtonClose();
}

void FactoryBoxView::observe() {
    // A second showBox would otherwise register each reaction twice. The flag belongs to the base
    // class, which removes the observers when the box leaves the stage.
    if (observing_) {
        return;
    }
    observing_ = true;
    auto* hub = NotificationManager::getInstance();
    // Adapts a reaction without arguments to the observer signature. The reaction is copied into
    // the callback because this helper is gone by the time a notification arrives.
    auto on = [this, hub](FactoryStatus status, void* sender, std::function<void()> reaction) {
        hub->addObserver<FactoryStatus>(
            status, [reaction](FactoryStatus const&, void*, void*) { reaction(); }, this, sender,
            PriorityLevel3);
    };
    // These three can change the queue, the running job and the goods in stock, so all three parts
    // are redrawn.
    for (FactoryStatus status :
         {FactoryStatus::StockQueued, FactoryStatus::StockStarted, FactoryStatus::StockFinished}) {
        on(status, factory_, [this] {
            stockQueueInit();
            makeMaterialChange();
            addMaterialQueueInit();
        });
    }
    // The running job is left alone here; only the queue and the product tiles are redrawn.
    on(FactoryStatus::StockCancelled, factory_, [this] {
        stockQueueInit();
        addMaterialQueueInit();
    });
    on(FactoryStatus::CapacityAdded, factory_, [this] { dilatation(); });
    on(FactoryStatus::LevelUpgraded, factory_, [this] {
        addMaterialQueueInit();
        refreshFactoryLevel();
    });
    on(FactoryStatus::WorkerAssigned, factory_, [this] {
        makeMaterialChange();
        addMaterialQueueInit();
    });
    // Registered without a sender, unlike the other factory events, which name this factory.
    on(FactoryStatus::WorkerRemoved, nullptr, [this] { addMaterialQueueInit(); });
    // The tiles show owned against needed amounts, so they are redrawn when the player's goods
    // change.
    hub->addObserver<UserStatus>(
        UserStatus::BasicGoodsChanged,
        [this](UserStatus const&, void*, void*) { addMaterialQueueInit(); }, this, nullptr,
        PriorityLevel3);
}

// ---- the queue -------------------------------------------------------------------------------

void FactoryBoxView::placeAddButton(unsigned slot) {
    Widget* add = widget(panel_, "btnAdd");
    // Slots count from 0 and layout names from 1: slot 3 is "item4". The add button takes that
    // item's position and the item is hidden beneath it.
    engine::Node* place = child(panel_, "item" + std::to_string(slot + 1));
    if (place == nullptr) {
        add->setVisible(false);
        return;
    }
    place->setVisible(false);
    add->setVisible(true);
    add->setPosition(place->getPosition());
    // The add button shares the click handler of the slots, so the controller is given the index
    // of the first locked slot.
    add->setUserData(asUserData(slot));
    setText(child(add, "lbCount"), std::to_string(factory_->getUnlockGridCostDiamond()));
    add->addClickEventListener([this](engine::Ref* sender) { clickMaterialQueue(sender); });
}

// Redraws the whole queue. With a capacity of 6, 3 slots unlocked and 2 jobs waiting, items 1 and
// 2 show jobs, item 3 is empty, item 4 gives way to the add button, and items 5 and 6 show a lock.
void FactoryBoxView::stockQueueInit() {
    if (factory_->getConfigure() != nullptr) {
        setText(child(child(panel_, "bg"), "title"), texts::tr(factory_->getConfigure()->name));
    }
    const auto capacity = static_cast<unsigned>(FactoryInfo::getMaxCapacity());
    const auto unlocked = static_cast<unsigned>(factory_->getGridSize());
    const auto waiting = static_cast<unsigned>(factory_->getWaitingGoodsCount());
    const unsigned level = factory_->getLevel();
    // With every slot unlocked the loop below never meets c == unlocked, so the add button has to
    // be hidden here.
    if (unlocked >= capacity) {
        show(child(panel_, "btnAdd"), false);
    }
    for (unsigned c = 0; c < capacity; ++c) {
        Widget* slot = widget(panel_, "item" + std::to_string(c + 1));
        if (slot == nullptr) {
            continue;
        }
        slot->setTouchEnabled(true);
        slot->setUserData(asUserData(c));
        slot->addClickEventListener([this](engine::Ref* sender) { clickMaterialQueue(sender); });
        if (c == unlocked) {
            placeAddButton(c);
            continue;
        }
        // An earlier redraw may have hidden this item under the add button.
        slot->setVisible(true);
        engine::Node* img = child(slot, "img");
        if (c < unlocked && c < waiting) {
            const StockingGoodsInfo* job = factory_->getWaitingGoods(c);
            if (job != nullptr && job->getGoods() != nullptr) {
                setPicture(img, materialPicture(job->getGoods()->id));
            }
            show(img, true);
            show(child(slot, "bg"), true);
            show(child(slot, "mask"), true);
            showJobCount(child(slot, "lbCount"), level, job != nullptr ? job->getCount() : 0);
            show(child(slot, "lock"), false);
        } else if (c < unlocked) {
            // An unlocked slot without a job hides its parts but stays visible and touchable
            // itself.
            for (const char* name : {"img", "bg", "mask", "lbCount", "lock"}) {
                show(child(slot, name), false);
            }
        } else {
            show(img, false);
            show(child(slot, "lbCount"), false);
            show(child(slot, "bg"), true);
            show(child(slot, "mask"), false);
            show(child(slot, "lock"), true);
        }
    }
}

// Lighter than a full redraw when one slot was added. The grid size already includes the new slot,
// so a size of 4 uncovers "item4", where the add button stood, and placeAddButton(4) moves the
// button on to "item5".
void FactoryBoxView::dilatation() {
    const auto capacity = static_cast<unsigned>(FactoryInfo::getMaxCapacity());
    const auto unlocked = static_cast<unsigned>(factory_->getGridSize());
    if (engine::Node* fresh = child(panel_, "item" + std::to_string(unlocked))) {
        fresh->setVisible(true);
        for (const char* name : {"bg", "img", "lock", "mask", "lbCount"}) {
            show(child(fresh, name), false);
        }
    }
    if (unlocked < capacity) {
        placeAddButton(unlocked);
    } else {
        show(child(panel_, "btnAdd"), false);
    }
}

void FactoryBoxView::clickMaterialQueue(engine::Ref* sender) {
    playViewEffect(kEffectClick);
    if (building() != nullptr) {
        building()->clickFactoryGrid(factory_, userDataOf(sender));
    }
}

// ---- the goods in production -----------------------------------------------------------------

void FactoryBoxView::showCountdown() {
    const StockingGoodsInfo* job = factory_->getStockingGoods();
    // Read from the job every time instead of counted down locally, so a late or missed tick
    // cannot make the display drift.
    countdownSeconds_ = job != nullptr ? job->getLeftTime() : 0;
    countdownLabel_->setString(countdownText(countdownSeconds_));
    if (job != nullptr) {
        // The price is read again with each tick, together with the time left.
        fastPriceLabel_->setString(std::to_string(job->getFastStockNeedDiamond()));
    }
}

// Draws the running job or clears its place. Called for every queue change, so it must cope both
// with a job that goes on and with one that has just ended.
void FactoryBoxView::makeMaterialChange() {
    show(child(child(panel_, "bg"), "bg2"), false);
    engine::Node* item0 = child(panel_, "item0");
    Widget* fast = widget(panel_, "btnFast");
    const StockingGoodsInfo* job = factory_->getStockingGoods();
    if (job != nullptr) {
        item0->setVisible(true);
        if (job->getGoods() != nullptr) {
            setPicture(child(item0, "img"), materialPicture(job->getGoods()->id));
        }
        show(child(item0, "img"), true);
        show(child(item0, "bg"), true);
        show(child(item0, "bg1"), true);
        showJobCount(child(item0, "lbCount"), factory_->getLevel(), job->getCount());
        countdownLabel_->setVisible(true);
        showCountdown();
        // Passing false keeps a countdown that is already running, so repeated redraws do not
        // disturb its rhythm. That works because the tick asks the factory for its current job and
        // captures none.
        startCountdown([this] { makeTimeCountDown(nullptr); }, false);
        fast->setVisible(true);
        fast->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
            clickFastProcessing(sender, static_cast<int>(type));
        });
    } else {
        fast->setVisible(false);
        countdownLabel_->setVisible(false);
        for (const char* name : {"img", "bg", "bg1", "lbCount"}) {
            show(child(item0, name), false);
        }
    }
}

void FactoryBoxView::makeTimeCountDown(void* /*unused*/) {
    const StockingGoodsInfo* job = factory_ != nullptr ? factory_->getStockingGoods() : nullptr;
    // The tick ends its own countdown once no job or no time is left. The rest of the job's
    // display stays until a notification redraws it, and makeMaterialChange starts a new countdown
    // for the next job.
    if (job == nullptr || job->getLeftTime() <= 0) {
        countdownLabel_->setVisible(false);
        stopCountdown();
        return;
    }
    showCountdown();
}

void FactoryBoxView::clickFastProcessing(engine::Ref* /*sender*/, int touchType) {
    // The listener reports every phase of a touch, so acting only on the release makes one tap one
    // request.
    if (touchType != static_cast<int>(Widget::TouchEventType::Ended)) {
        return;
    }
    if (building() != nullptr) {
        building()->fastStock(factory_);
    }
}

// ---- the products ----------------------------------------------------------------------------

void FactoryBoxView::addMaterialQueueInit() {
    // Redraws every product tile from scratch: count, picture, lock or time, worker, hearts and
    // inputs. Many notifications lead here, so whatever an earlier pass added to a tile must be
    // removed or found again by name.
    const unsigned level = factory_->getLevel();
    setText(child(panel_, "lbLevel"), "Lv." + std::to_string(level));
    // Figures are children of the tiles, and the vector only remembers them. They are removed
    // first and then forgotten, or each redraw would stack another figure on the same seat and
    // leave stale pointers.
    for (ResidentView* figure : workerFigures_) {
        figure->removeFromParent();
    }
    workerFigures_.clear();

    FloorConfigure* record = factory_->getConfigure();
    const std::size_t products = record != nullptr ? record->order.size() : 0;
    const int floors =
        Models::building != nullptr ? Models::building->getFloorCount(FloorTypeFactory, true) : 0;
    // The layout decides how many tiles there are: the loop ends at the first missing name. Tiles
    // beyond the factory's products are hidden, not skipped, so they cannot show an old product.
    for (unsigned n = 0;; ++n) {
        Widget* tile = widget(panel_, "btnItem" + std::to_string(n + 1));
        if (tile == nullptr) {
            break;
        }
        if (n >= products || record->order[n] == nullptr) {
            tile->setVisible(false);
            continue;
        }
        const GoodsConfigure& goods = *record->order[n];
        tile->setVisible(true);
        // The index into the factory's product order, which the click handlers pass on to the
        // controller.
        tile->setUserData(asUserData(n));
        tile->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
            AddMaterial(sender, static_cast<int>(type));
        });
        show(child(tile, "lbTime"), false);
        engine::Node* count = child(tile, "lbCount");
        show(count, level >= 2);
        if (level >= 2) {
            setText(count, times(static_cast<int>(level)));
        }
        // A grey copy from an earlier redraw gives way to the product's own picture.
        auto* img = dynamic_cast<engine::ui::ImageView*>(child(tile, "img"));
        if (img != nullptr && img->isGreyed()) {
            auto* fresh = dynamic_cast<engine::ui::ImageView*>(img->clone());
            fresh->setGreyed(false);
            // The copy must carry the same name, since the next redraw looks the picture up as
            // "img". Its z-order is read before the old image is removed.
            fresh->setName("img");
            tile->addChild(fresh, img->getLocalZOrder());
            img->removeFromParent();
            img = fresh;
        }
        if (img != nullptr) {
            img->loadTexture(materialPicture(goods.id));
            img->setScale(kProductScale);
        }
        // The unlock value counts from zero: a product with unlock 2 needs 3 factories, so it is
        // locked with 2 and open with 3.
        const int need = goods.unlock + 1;
        engine::Node* lock = child(tile, "lock");
        engine::Node* lockText = child(lock, "lb");
        setText(lockText,
                formatInfo(kTextLimit, Configures::getInfo(InfoKeys::UnlockNeedsFactories).c_str(),
                           need, need));
        if (floors < need) {
            show(lock, true);
            show(lockText, true);
            if (auto* lockWidget = dynamic_cast<Widget*>(lock)) {
                lockWidget->setTouchEnabled(false);
            }
            if (img != nullptr) {
                // A locked product's picture is replaced by a grey copy at the same place and
                // depth. After the removal img may be destroyed, so nothing below may use it.
                engine::ui::ImageView* grey = PuritySpriteFactory::create(img);
                grey->setName("img");
                grey->setPosition(img->getPosition());
                tile->addChild(grey, img->getLocalZOrder());
                img->removeFromParent();
            }
        } else {
            show(lock, false);
            show(lockText, false);
            engine::Node* time = child(tile, "lbTime");
            show(time, true);
            setText(time, countdownText(factory_->getStockTime(n)));
        }

        // The worker seat and the heart of a worker who likes the product.
        Widget* seat = widget(tile, "btnP");
        if (seat != nullptr) {
            seat->setUserData(asUserData(n));
            // Shown first for every tile; the branch for an assigned worker hides it again.
            seat->setVisible(true);
            seat->addClickEventListener([this](engine::Ref* sender) {
                playViewEffect(kEffectClick);
                if (building() != nullptr) {
                    building()->residentGirdClick(factory_, userDataOf(sender));
                }
            });
        }
        auto* heart = dynamic_cast<engine::ui::ImageView*>(child(tile, "icoHeart"));
        engine::Node* greyHeart = child(tile, "icoGrayHeart");
        // The grey heart is made once per tile. Later redraws find it by its name and do not add
        // another.
        if (greyHeart == nullptr && heart != nullptr) {
            engine::ui::ImageView* copy = PuritySpriteFactory::create(heart);
            copy->setName("icoGrayHeart");
            copy->setPosition(heart->getPosition());
            copy->setScale(kGreyHeartScale);
            tile->addChild(copy, heart->getLocalZOrder());
            greyHeart = copy;
        }
        Widget* place = widget(tile, "worker");
        ResidentInfo* worker = factory_->getResident(n);
        if (worker != nullptr && place != nullptr && worker->getConfigure() != nullptr) {
            if (ResidentView* figure = ResidentView::create(worker->getConfigure())) {
                const engine::Size size = place->getContentSize();
                figure->setPosition({size.width / 2, size.height / 2});
                // The negative x scale mirrors the figure.
                figure->setScale(-kWorkerScale, kWorkerScale);
                figure->setAnchorPoint({0.55f, 0.4f});
                place->addChild(figure);
                workerFigures_.push_back(figure);
            }
            show(seat, false);
            // The seated worker answers clicks in place of the hidden seat, with the same product
            // index and the same controller call.
            place->setUserData(asUserData(n));
            place->setTouchEnabled(true);
            place->addClickEventListener([this](engine::Ref* sender) {
                if (building() != nullptr) {
                    building()->residentGirdClick(factory_, userDataOf(sender));
                }
            });
            const bool likes = worker->isDreamGoods();
            // Exactly one of the two hearts is shown for a worker: the coloured one for a liked
            // product, the grey one otherwise. A tile without a drawable worker hides both.
            show(heart, likes);
            show(greyHeart, !likes);
        } else {
            if (place != nullptr) {
                place->setTouchEnabled(false);
            }
            show(heart, false);
            show(greyHeart, false);
        }

        // The inputs against the player's stock.
        int i = 1;
        // Draws at most the first three inputs. With 12 owned and 5 needed the text is "12/5";
        // without a user model the owned amount counts as 0.
        for (const auto& [key, needed] : factory_->getStockCost(n)) {
            if (i > kInputsShown) {
                break;
            }
            engine::Node* input = child(tile, "material" + std::to_string(i));
            show(input, true);
            if (auto* ico = dynamic_cast<engine::ui::ImageView*>(child(input, "ico"))) {
                ico->loadTexture(materialPicture(key));
                ico->setScale(kInputScale);
            }
            const int owned = Models::user != nullptr ? Models::user->getGoodsCount(key) : 0;
            setText(child(input, "lbCount"), inputText(owned, needed));
            ++i;
        }
        // i continues where the inputs stopped: with two inputs it is 3, so only "material3" is
        // hidden.
        for (; i <= kInputsShown; ++i) {
            show(child(tile, "material" + std::to_string(i)), false);
        }
    }
}

void FactoryBoxView::AddMaterial(engine::Ref* sender, int touchType) {
    // Only the release queues the product; the sound and the request would otherwise repeat for
    // each phase of the touch.
    if (touchType != static_cast<int>(Widget::TouchEventType::Ended)) {
        return;
    }
    playViewEffect(kEffectQueue);
    if (building() != nullptr) {
        building()->startStockGoods(factory_, userDataOf(sender));
    }
}

// ---- level and upgrade -----------------------------------------------------------------------

void FactoryBoxView::refreshFactoryLevel() {
    // Sets up the note and the upgrade button, which take each other's place. At full level the
    // button goes for good and the note carries a fixed text.
    Widget* annotation = widget(panel_, "annotation");
    Widget* upgrade = widget(panel_, "btnUpgrade");
    if (annotation == nullptr || upgrade == nullptr) {
        return;
    }
    annotation->setTouchEnabled(true);
    annotation->setVisible(true);
    annotation->setSwallowTouches(false);
    annotation->addClickEventListener([this](engine::Ref*) { annotationClicked(); });
    upgrade->addClickEventListener([this](engine::Ref*) {
        if (building() != nullptr) {
            building()->upgradeFactory(factory_);
        }
    });
    if (factory_->isFullLevel()) {
        upgrade->setVisible(false);
        setText(child(annotation, "text"), Configures::getInfo(InfoKeys::FactoryFullLevel));
        return;
    }
    // The click reaction also sets the initial state, so the choice between note and button is
    // made in one place.
    annotationClicked();
}

// Each tap on the note checks the requirement again. Once it is met, the note gives way to the
// upgrade button; until then the text is renewed with the number of floors needed.
void FactoryBoxView::annotationClicked() {
    // The listener stays attached at full level, and without this test a tap could replace the
    // full-level text or bring the button back.
    if (factory_->isFullLevel()) {
        return;
    }
    engine::Node* annotation = child(panel_, "annotation");
    engine::Node* upgrade = child(panel_, "btnUpgrade");
    if (factory_->isAbleToUpgrade()) {
        show(annotation, false);
        show(upgrade, true);
    } else {
        setText(child(annotation, "text"),
                formatInfo(kTextLimit, Configures::getInfo(InfoKeys::FactoryUpgradeNeeds).c_str(),
                           factory_->getUpgradeNeedFloorCount()));
        show(annotation, true);
        show(upgrade, false);
    }
}
