/*
 * Shows the order queue as up to six slots, with the details of one selected order below them.
 * orderQueueInit draws the slots, while orderMaterialInit settles the selection in selected_, lets
 * footShowState choose the panel and buttons for the order's state, and adds the goods tiles.
 * Button taps only ask the order controller to act; the drawing follows from the notifications set
 * up in observe. A finished order also plays its reward, and a collection order is kept until its
 * box animation ends and only then handed to the controller.
 */
#include "views/boxes/OrderBoxView.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "configures/Configures.h"
#include "controllers/Controllers.h"
#include "controllers/OrderController.h"
#include "core/NotificationManager.h"
#include "core/Texts.h"
#include "core/Utils.h"
#include "engine/actions/Action.h"
#include "engine/animation/Armature.h"
#include "engine/animation/ArmatureData.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Widget.h"
#include "models/CollectionInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/OrderInfo.h"
#include "models/UserInfo.h"
#include "views/ViewEffects.h"
#include "views/common/Widgets.h"

namespace {

using widgets::asUserData;
using widgets::child;
using widgets::setPicture;
using widgets::setText;
using widgets::show;
using widgets::userDataOf;

// The number of slot widgets looked up, order1 to order6; orders past the sixth are not drawn in
// the queue.
constexpr unsigned kSlots = 6;
// The goods tiles stand high enough in their list that a short tile's word under its count
// stays clear of the Delete and Send buttons below, at every text size.
constexpr float kTileY = 88;
constexpr float kPriceXShare = 0.6f;
constexpr float kPriceLift = 200;
constexpr int kBoxAnimationZ = 4;
constexpr int kRewardPictureZ = 5;
constexpr float kRewardPictureScale = 0.7f;
constexpr float kRewardRise = 200;
constexpr float kRewardSeconds = 1.5f;
constexpr float kRewardSpread = 110;
constexpr AudioEffects kEffectTile = AudioEffects::BoxSlide;
constexpr AudioEffects kEffectDelete = AudioEffects::Click;
constexpr AudioEffects kEffectCancelled = AudioEffects::OrderCancelled;
constexpr AudioEffects kEffectArrived = AudioEffects::CustomerArrived;
constexpr AudioEffects kEffectSendOrPaid = AudioEffects::OrderReward;
const engine::Color3B kEnough{156, 93, 0};
const engine::Color3B kLacking{255, 0, 0};
const engine::Color4B kRewardTextColor{181, 106, 8, 255};

std::string materialPicture(unsigned key) {
    return "material/material_" + std::to_string(key) + ".png";
}

std::string decimal(long long value) {
    return std::to_string(value);
}

// The reward pictures by order kind: the reward icon and the slot's background.
struct RewardLook {
    const char* icon;
    const char* background;
};

// Kinds without a case of their own share the coin look.
RewardLook lookOf(int type) {
    switch (type) {
        case OrderTypeDiamond:
            return {"items/diamond.png", "order/item2.png"};
        case OrderTypeLetter:
            return {"items/letter_icon.png", "order/item3.png"};
        case OrderTypeCollection:
            return {"items/box.png", "order/item4.png"};
        default:
            return {"items/icon_coin.png", "order/item1.png"};
    }
}

std::string rewardText(const OrderInfo& order) {
    // A collection order shows a single closed box whatever it holds, hence the fixed "1"; the
    // contents appear only in boxAnimationBack. For other kinds a missing reward reads as "0".
    if (order.getType() == OrderTypeCollection) {
        return "1";
    }
    const OrderRewardNode* reward = order.getReward();
    return decimal(reward != nullptr ? reward->count : 0);
}

engine::Vec2 visibleCentre() {
    auto* stage = engine::Stage::getInstance();
    const engine::Size size = stage->getVisibleSize();
    const engine::Vec2 origin = stage->getVisibleOrigin();
    return {origin.x + size.width / 2, origin.y + size.height / 2};
}

// Without a currency bar the box flies the picture towards where the bar keeps the coins and
// the diamonds, fading as it goes.
void flyOnOwn(engine::Node* icon, int type) {
    auto* image = dynamic_cast<engine::ui::ImageView*>(icon);
    engine::Node* parent = icon->getParent();
    auto* scene = engine::Stage::getInstance()->getRunningScene();
    if (image == nullptr || parent == nullptr || scene == nullptr) {
        return;
    }
    auto* copy = engine::Sprite::createWithTexture(image->getTexture());
    // The copy is added to the scene, not to the box, so the icon's position has to be converted
    // from its parent's space to world space first. The original icon stays where it is.
    copy->setPosition(parent->convertToWorldSpace(icon->getPosition()));
    copy->setScale(icon->getScale());
    scene->addChild(copy, 100);
    const engine::Vec2 target =
        type == OrderTypeDiamond ? engine::Vec2{400, 40} : engine::Vec2{80, 40};
    copy->runAction(
        engine::Sequence::create(engine::Spawn::create(engine::MoveTo::create(0.5f, target),
                                                       engine::ScaleTo::create(0.5f, 0.5f)),
                                 engine::FadeOut::create(0.1f), engine::RemoveSelf::create()));
}

// The installed flight; the box's own until the currency bar installs one.
OrderBoxView::RewardFlight& rewardFlight() {
    // A function-local static: created on first use and shared by all order boxes, so an installed
    // flight outlasts a single box.
    static OrderBoxView::RewardFlight flight = flyOnOwn;
    return flight;
}

}  // namespace

void OrderBoxView::setRewardFlight(RewardFlight flight) {
    // An empty flight brings back the box's own, so the stored function is never empty and
    // dropReward can call it unchecked.
    rewardFlight() = flight ? std::move(flight) : RewardFlight(flyOnOwn);
}

bool OrderBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("orderPanel.csb");
    // These three are required: the panels for open and waiting orders, and the hidden tile that
    // addTiles clones.
    if (panel_ == nullptr || child(panel_, "itemPanel") == nullptr ||
        child(panel_, "waitPanel") == nullptr || child(panel_, "item") == nullptr) {
        engine::log("OrderBoxView: orderPanel.csb lacks its panels");
        return false;
    }
    setText(child(child(panel_, "bg"), "title"), Configures::getInfo(InfoKeys::OrderTitle));
    addChild(panel_);
    return true;
}

// Slots are numbered from 1 while orders are indexed from 0, so the order at index 0 belongs to
// slot 1 and callers add 1. Gives null when the layout has no such widget.
engine::ui::Widget* OrderBoxView::slotWidget(unsigned slot) const {
    return dynamic_cast<engine::ui::Widget*>(
        child(panel_, ("order" + std::to_string(slot)).c_str()));
}

void OrderBoxView::showBox(OrderFactoryInfo* orders) {
    orders_ = orders;
    orderQueueInit();
    // Passing the box itself as sender means "keep the current selection": only a slot sends a
    // number from 1 upwards, and orderMaterialInit ignores 0.
    orderMaterialInit(this);
    setText(child(child(panel_, "bg"), "text"), Configures::getInfo(InfoKeys::OrderHint));
    for (int i = 1; i <= 4; ++i) {
        show(child(panel_, ("item" + std::to_string(i)).c_str()), false);
    }
    show(child(panel_, "Sprite_1"), false);
    show(child(panel_, "item"), false);
    observe();
    scaleOut();
}

void OrderBoxView::showTruckBox(OrderFactoryInfo* orders) {
    showBox(orders);
    if (orders == nullptr) {
        return;
    }
    // The states form the outer loop, so a delivered order wins over one still on its way,
    // whatever their places. With order 0 sending and order 2 sent, slot 3 is selected. If neither
    // state occurs, the selection made by showBox stands.
    for (const OrderStates wanted : {OrderStateSent, OrderStateSending}) {
        for (unsigned i = 0; i < orders->getOrderCount(); ++i) {
            const OrderInfo* order = orders->getOrder(i);
            if (order != nullptr && order->hasState(wanted)) {
                orderMaterialInit(slotWidget(i + 1));
                return;
            }
        }
    }
}

void OrderBoxView::onOpenAnimationFinished() {
    addButtonClose();
}

void OrderBoxView::redraw() {
    orderQueueInit();
    orderMaterialInit(this);
}

void OrderBoxView::observe() {
    // The flag keeps a second showBox from registering every callback twice. orders_ is passed
    // along at registration, so it must be set before this runs.
    if (observing_) {
        return;
    }
    observing_ = true;
    auto* hub = NotificationManager::getInstance();
    hub->observe<OrderStatus::OrderGenerated>(
        [this](OrderFactoryInfo*, OrderInfo*) {
            playViewEffect(kEffectArrived);
            redraw();
        },
        this, PriorityLevel3, orders_);
    hub->observe<OrderStatus::OrderCancelled>(
        [this](OrderFactoryInfo*, OrderInfo*) {
            playViewEffect(kEffectCancelled);
            redraw();
        },
        this, PriorityLevel3, orders_);
    // The reward is collected before the redraw because its flight starts from the icon in
    // priceItem, which the redraw may hide or refill for another order.
    hub->observe<OrderStatus::OrderFinished>(
        [this](OrderFactoryInfo*, FinishedOrderHandle* handle) {
            playViewEffect(kEffectSendOrPaid);
            if (handle != nullptr) {
                CollectOrderFinish(*handle);
            }
            redraw();
        },
        this, PriorityLevel3, orders_);
    hub->observe<OrderStatus::OrderReady>([this](OrderFactoryInfo*, OrderInfo*) { redraw(); }, this,
                                          PriorityLevel3, orders_);
    hub->observe<OrderStatus::OrderSent>([this](OrderFactoryInfo*, OrderInfo*) { redraw(); }, this,
                                         PriorityLevel3, orders_);
    hub->observe<OrderStatus::OrderDelivered>(
        [this](OrderFactoryInfo*, OrderInfo* order) {
            // The queue is drawn first so that the slot carries its number; passing the slot as
            // sender then selects the delivered order and brings up its reward button. Without a
            // slot the current selection is kept.
            orderQueueInit();
            engine::ui::Widget* slot =
                order != nullptr ? slotWidget(order->getIndex() + 1) : nullptr;
            orderMaterialInit(slot != nullptr ? static_cast<engine::Ref*>(slot) : this);
        },
        this, PriorityLevel3, orders_);
    // A change in the player's goods alters the owned counts on the tiles and may alter which
    // orders are ready, so everything is redrawn.
    hub->observe<UserStatus::GoodsChanged>([this](unsigned, long long) { redraw(); }, this,
                                           PriorityLevel3);
}

void OrderBoxView::orderQueueInit() {
    const std::size_t count = orders_ != nullptr ? orders_->getOrderCount() : 0;
    for (unsigned number = 1; number <= kSlots; ++number) {
        engine::ui::Widget* slot = slotWidget(number);
        if (slot == nullptr) {
            continue;
        }
        // Surplus slots are hidden, which also guards the dereference below: getOrder is asked
        // only for indexes under the order count, and must give an order for each of them.
        if (number > count) {
            slot->setVisible(false);
            continue;
        }
        const OrderInfo& order = *orders_->getOrder(number - 1);
        slot->setVisible(true);
        // The number starts at 1 so that 0 is left to mean "no slot" in orderMaterialInit.
        slot->setUserData(asUserData(number));
        slot->setTouchEnabled(true);
        slot->addClickEventListener([this](engine::Ref* sender) { orderMaterialInit(sender); });
        // This clears the selection mark on each slot in use. orderMaterialInit sets it again, so
        // a call to orderQueueInit has to be followed by one to orderMaterialInit.
        show(child(slot, "mark"), false);
        const int state = order.getState();
        const bool rewardShown = state != OrderStateWaiting;
        for (const char* name : {"item", "ico", "lbReward"}) {
            show(child(slot, name), rewardShown);
        }
        if (rewardShown) {
            const RewardLook look = lookOf(order.getType());
            setPicture(child(slot, "item"), look.background);
            setPicture(child(slot, "ico"), look.icon);
            setText(child(slot, "lbReward"), rewardText(order));
        }
        // Only orders still to be sent or on their way show the customer's name, and only these
        // can wear the ready mark; a sent order shows f_finish instead.
        const bool open = state == OrderStateGenerated || state == OrderStateSending;
        show(child(slot, "lbName"), open);
        if (open) {
            setText(child(slot, "lbName"),
                    order.getName() != nullptr ? texts::tr(order.getName()->name) : "");
        }
        show(child(slot, "markOk"), open && order.isReady());
        show(child(slot, "f_finish"), state == OrderStateSent);
        // A slot whose customer is still on the way shows its hourglass instead of a card.
        show(child(slot, "wait"), !rewardShown);
    }
}

void OrderBoxView::clearTiles() {
    for (engine::ui::Widget* tile : goodsTiles_) {
        tile->removeFromParent();
    }
    // The vector holds plain pointers, so it is emptied along with the removal; a leftover entry
    // would be used again on the next call.
    goodsTiles_.clear();
}

void OrderBoxView::orderMaterialInit(engine::Ref* sender) {
    engine::Node* itemPanel = child(panel_, "itemPanel");
    engine::Node* waitPanel = child(panel_, "waitPanel");
    if (orders_ == nullptr || orders_->getOrderCount() == 0) {
        show(itemPanel, false);
        show(waitPanel, false);
        show(child(panel_, "priceItem"), false);
        stopCountdown();
        return;
    }
    clearTiles();
    const unsigned number = userDataOf(sender);
    // A sender with a valid slot number moves the selection, and the old mark is taken off first.
    // Any other sender leaves selected_ alone.
    if (number != 0 && number <= orders_->getOrderCount()) {
        show(child(slotWidget(selected_ + 1), "mark"), false);
        selected_ = number - 1;
    }
    // The queue may have shrunk since the last selection: with selected_ at 4 and only 3 orders
    // left, it falls back to the first order.
    if (selected_ >= orders_->getOrderCount()) {
        selected_ = 0;
    }
    show(child(slotWidget(selected_ + 1), "mark"), true);
    // The old countdown must stop before footShowState runs, since that starts a new one when the
    // selected order is waiting; the other way round, the new one would be stopped at once.
    stopCountdown();
    footShowState(selected_);
    const OrderInfo& order = *orders_->getOrder(selected_);
    // For these two states footShowState has just placed the reward in priceItem, so the method
    // returns before that is hidden and before goods tiles are added over it.
    if (order.hasState(OrderStateSending) || order.hasState(OrderStateSent)) {
        return;
    }
    show(child(panel_, "priceItem"), false);
    addTiles(order);
}

void OrderBoxView::addTiles(const OrderInfo& order) {
    auto* list = dynamic_cast<engine::ui::Widget*>(child(child(panel_, "itemPanel"), "itemLst"));
    auto* templ = dynamic_cast<engine::ui::Widget*>(child(panel_, "item"));
    if (list == nullptr || templ == nullptr) {
        return;
    }
    const float width = list->getContentSize().width;
    const float tileWidth = templ->getContentSize().width;
    // n goods split the width into n + 1 equal parts, with a tile centred on each inner division.
    // In a list 600 wide with two tiles 100 wide, the divisions lie at 200 and 400, so the tiles
    // are placed at x 150 and 350.
    const auto n = static_cast<float>(order.getGoods().size());
    int k = 0;
    for (const auto& [key, needed] : order.getGoods()) {
        engine::ui::Widget* tile = templ->clone();
        tile->setVisible(true);
        tile->setUserData(asUserData(static_cast<unsigned>(k)));
        // Whole points: a tile between two pixels blurs its picture and splits its frame.
        tile->setPosition(
            {std::round(width / (n + 1) * static_cast<float>(k + 1) - tileWidth * 0.5f), kTileY});
        setPicture(child(tile, "img"), materialPicture(key));
        // Without a user model nothing counts as owned, so a good with a positive need shows as
        // short.
        const int owned = Models::user != nullptr ? Models::user->getGoodsCount(key) : 0;
        const bool enough = owned >= needed;
        setText(child(tile, "lbCount"), decimal(owned));
        setText(child(tile, "lbFull"), decimal(needed));
        // Not by colour alone: a short count also wears the "!" mark and says so.
        show(child(tile, "markOK"), enough);
        show(child(tile, "markShort"), !enough);
        show(child(tile, "lbShort"), !enough);
        if (engine::Node* count = child(tile, "lbCount")) {
            count->setColor(enough ? kEnough : kLacking);
        }
        tile->setTouchEnabled(true);
        tile->addClickEventListener([](engine::Ref*) { playViewEffect(kEffectTile); });
        list->addChild(tile);
        goodsTiles_.push_back(tile);
        ++k;
    }
}

void OrderBoxView::showReward(engine::Node* ico, engine::Node* label,
                              const OrderInfo& order) const {
    setPicture(ico, lookOf(order.getType()).icon);
    setText(label, rewardText(order));
}

void OrderBoxView::placePriceItem(const OrderInfo& order) {
    engine::Node* price = child(panel_, "priceItem");
    engine::Node* list = child(child(panel_, "itemPanel"), "itemLst");
    if (price == nullptr || list == nullptr) {
        return;
    }
    showReward(child(price, "ico"), child(price, "lb"), order);
    // The reward stands at 60% of the list's width and 200 above its position: a list at x 100
    // that is 500 wide puts it at x 400.
    price->setPosition({list->getPositionX() + list->getContentSize().width * kPriceXShare,
                        list->getPositionY() + kPriceLift});
    price->setVisible(true);
}

void OrderBoxView::footShowState(unsigned index) {
    engine::Node* itemPanel = child(panel_, "itemPanel");
    engine::Node* waitPanel = child(panel_, "waitPanel");
    // The panel is hidden before the button check, so a layout that lacks a button shows no panel
    // with half of its controls. The states that need it turn it on again below.
    show(itemPanel, false);
    auto* del = dynamic_cast<engine::ui::Widget*>(child(itemPanel, "btnDel"));
    auto* trade = dynamic_cast<engine::ui::Widget*>(child(itemPanel, "btnTrade"));
    auto* get = dynamic_cast<engine::ui::Widget*>(child(itemPanel, "btnGet"));
    if (del == nullptr || trade == nullptr || get == nullptr) {
        return;
    }
    // The buttons carry the order's index counted from 0, unlike the slots, whose user data starts
    // at 1. The touch handlers pass it to the controller unchanged.
    for (engine::ui::Widget* button : {del, trade, get}) {
        button->setUserData(asUserData(index));
    }
    del->addClickEventListener([this](engine::Ref* sender) { touchChanel(sender); });
    trade->addClickEventListener([this](engine::Ref* sender) { touchSure(sender); });
    get->addClickEventListener([this](engine::Ref* sender) { touchGet(sender); });
    // Only one order can be on its way at a time: while any order in the queue is sending, Delete
    // and Send are disabled for the selected one too, whatever its own state.
    const bool sending = orders_->hasSendingOrder();
    for (engine::ui::Widget* button : {del, trade}) {
        button->setBright(!sending);
        button->setEnabled(!sending);
    }
    trade->setTouchEnabled(!sending);
    show(waitPanel, false);

    const OrderInfo* order = orders_->getOrder(index);
    if (order == nullptr) {
        return;
    }
    switch (order->getState()) {
        // A waiting order has no goods to show yet, so only waitPanel appears, with the time left
        // and the diamond price for skipping it. The price button reads selected_ when tapped.
        case OrderStateWaiting: {
            show(waitPanel, true);
            auto* fast = dynamic_cast<engine::ui::Widget*>(child(waitPanel, "btnFastGet"));
            if (fast != nullptr) {
                fast->addClickEventListener([this](engine::Ref*) {
                    if (Controllers::order != nullptr) {
                        Controllers::order->fastGenerateOrder(selected_);
                    }
                });
                setText(child(fast, "lb"), decimal(order->getFastGenerateCostDiamond()));
            }
            countdownSeconds_ = order->getLeftTime();
            setText(child(waitPanel, "lbTime"),
                    Utils::timeSplit(countdownSeconds_, Configures::getInfo(InfoKeys::TimeUnits)));
            startCountdown([this] { countDown(nullptr); }, true);
            break;
        }
        case OrderStateGenerated:
            show(itemPanel, true);
            show(del, true);
            show(trade, true);
            show(get, false);
            break;
        case OrderStateSending:
        case OrderStateSent: {
            // While the order is on its way the Send button stays visible though disabled; once it
            // is sent, the button that collects the payment takes its place.
            const bool sent = order->hasState(OrderStateSent);
            show(itemPanel, true);
            show(del, false);
            show(trade, !sent);
            show(get, sent);
            placePriceItem(*order);
            break;
        }
        default:
            break;
    }
}

void OrderBoxView::countDown(void* /*unused*/) {
    const OrderInfo* order = orders_ != nullptr ? orders_->getOrder(selected_) : nullptr;
    // The selection or the order's state may have changed since the last tick, so both are checked
    // anew and a tick without a waiting order does nothing.
    if (order == nullptr || !order->hasState(OrderStateWaiting)) {
        return;
    }
    // The time is read from the order on each tick, not counted down locally, so a late or missed
    // tick cannot make the display drift. At zero the last text stays until a notification redraws
    // the box.
    countdownSeconds_ = order->getLeftTime();
    if (countdownSeconds_ <= 0) {
        return;
    }
    engine::Node* waitPanel = child(panel_, "waitPanel");
    setText(child(waitPanel, "lbTime"),
            Utils::timeSplit(countdownSeconds_, Configures::getInfo(InfoKeys::TimeUnits)));
    setText(child(child(waitPanel, "btnFastGet"), "lb"),
            decimal(order->getFastGenerateCostDiamond()));
}

void OrderBoxView::touchChanel(engine::Ref* sender) {
    const unsigned index = userDataOf(sender);
    playViewEffect(kEffectDelete);
    if (Controllers::order != nullptr) {
        // Only the request is made here. The sound and the redraw for a completed cancellation
        // come with the OrderCancelled notification.
        Controllers::order->cancelOrder(index, slotWidget(index + 1));
    }
}

void OrderBoxView::touchSure(engine::Ref* sender) {
    const unsigned index = userDataOf(sender);
    playViewEffect(kEffectSendOrPaid);
    if (Controllers::order != nullptr) {
        Controllers::order->sendOrder(index, this);
    }
}

void OrderBoxView::touchGet(engine::Ref* sender) {
    const unsigned index = userDataOf(sender);
    if (Controllers::order != nullptr) {
        Controllers::order->receiptOrder(index, this);
    }
}

void OrderBoxView::dropReward(int type) {
    engine::Node* ico = child(child(panel_, "priceItem"), "ico");
    if (ico == nullptr) {
        return;
    }
    rewardFlight()(ico, type);
}

void OrderBoxView::CollectOrderFinish(std::shared_ptr<OrderInfo> const& order) {
    if (!order) {
        return;
    }
    // Coin and diamond rewards fly off at once, while a collection order first plays the opening
    // of its box. The remaining kinds have no animation here.
    switch (order->getType()) {
        case OrderTypeCoin:
        case OrderTypeDiamond:
            dropReward(order->getType());
            break;
        case OrderTypeCollection: {
            if (keptOrder_) {
                return;  // one mystery box at a time; its reward is still to be booked
            }
            // Sharing ownership keeps the order alive until the animation ends, even if the queue
            // drops it meanwhile. A set keptOrder_ also marks an animation as running, which is
            // what the check above relies on.
            keptOrder_ = order;
            engine::ArmatureCache::getInstance()->addFiles(
                "animation/box.png", "animation/box.plist", "animation/box.xml");
            boxAnimation_ = engine::Armature::create("box");
            boxAnimation_->setAnchorPoint({0.5f, 0.5f});
            boxAnimation_->setPosition(visibleCentre());
            boxAnimation_->setCompletionCallback(
                [this](engine::Armature* armature, const std::string&, bool) {
                    armature->stopAllActions();
                    // boxAnimationBack empties keptOrder_, so a repeated completion call cannot
                    // show or book the same reward twice.
                    if (keptOrder_) {
                        boxAnimationBack(keptOrder_.get());
                    }
                });
            boxAnimation_->play("box_11");
            panel_->addChild(boxAnimation_, kBoxAnimationZ);
            break;
        }
        default:
            break;
    }
}

void OrderBoxView::removeBoxAnimation() {
    // With several reward pictures, each one calls this when its rise ends. The first call removes
    // the box and clears the pointer, and the later ones find null and do nothing.
    if (boxAnimation_ != nullptr) {
        boxAnimation_->removeFromParent();
        boxAnimation_ = nullptr;
    }
}

void OrderBoxView::boxAnimationBack(OrderInfo* order) {
    struct Picture {
        std::string file;
        int count;
        bool label;
    };
    // The reward is first turned into a flat list of pictures, so that their number is known
    // before they are spread out. Coins, diamonds and letters give one entry with a count; goods
    // and stuff give one per kind.
    std::vector<Picture> pictures;
    if (const OrderRewardNode* reward = order != nullptr ? order->getReward() : nullptr) {
        switch (reward->getItemType()) {
            case BazaariumItemCoin:
                pictures.push_back({"items/icon_coin.png", reward->count, true});
                break;
            case BazaariumItemDiamond:
                pictures.push_back({"items/diamond.png", reward->count, true});
                break;
            case BazaariumItemGoods:
                for (const auto& [key, count] : reward->items) {
                    pictures.push_back({materialPicture(key), count, true});
                }
                break;
            case BazaariumItemStuff:
                for (const auto& [key, count] : reward->items) {
                    pictures.push_back(
                        {"stuff/stuff_" + std::to_string(key) + ".png", count, true});
                }
                break;
            case BazaariumItemCollection:
                // Each collection piece is a picture of its own without a "+" label, so its count
                // of 0 is never displayed.
                for (const CollectionInfo* item : reward->collections) {
                    if (item != nullptr) {
                        pictures.push_back(
                            {"collection/collection_" + std::to_string(item->getKey()) + ".png", 0,
                             false});
                    }
                }
                break;
            case BazaariumItemLetter:
                pictures.push_back({"items/letter_icon.png", reward->count, true});
                break;
            default:
                break;
        }
    }
    // Several pictures stand side by side around the centre rather than on top of each other.
    const engine::Vec2 centre = visibleCentre();
    // Three pictures have their middle at 1 and stand at -110, 0 and +110 from the centre; two
    // stand at -55 and +55. The size is cast to float before the subtraction, so an empty list
    // gives -0.5 and not a wrapped unsigned value.
    const float middle = (static_cast<float>(pictures.size()) - 1) / 2;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        auto* picture = engine::Sprite::create(pictures[i].file);
        picture->setScale(kRewardPictureScale);
        picture->setPosition(
            {centre.x + (static_cast<float>(i) - middle) * kRewardSpread, centre.y});
        if (pictures[i].label) {
            auto* label = engine::Label::createWithSystemFont(
                std::string("+").append(std::to_string(pictures[i].count)), "Arial Bold", 40);
            label->setTextColor(kRewardTextColor);
            label->setAnchorPoint({0, 0.5f});
            const engine::Size size = picture->getContentSize();
            label->setPosition({size.width + 20, size.height * 0.5f});
            picture->addChild(label);
        }
        panel_->addChild(picture, kRewardPictureZ);
        // Each picture rises by 200 over 1.5 seconds, then clears the box animation and removes
        // itself last.
        picture->runAction(
            engine::Sequence::create(engine::MoveBy::create(kRewardSeconds, {0, kRewardRise}),
                                     engine::CallFunc::create([this] { removeBoxAnimation(); }),
                                     engine::RemoveSelf::create()));
    }
    if (pictures.empty()) {
        // Nothing to show: the box goes once its movement has handed over.
        panel_->runAction(engine::CallFunc::create([this] { removeBoxAnimation(); }));
    }
    // The order parameter points into keptOrder_, so ownership moves to a local that keeps it
    // alive through the controller call and releases it at the end. keptOrder_ is already empty by
    // then, so a collection order finishing during that call can start its own animation.
    std::shared_ptr<OrderInfo> kept = std::move(keptOrder_);
    keptOrder_.reset();
    if (Controllers::order != nullptr) {
        Controllers::order->receiveCollectionOrder(kept.get());
    }
}
