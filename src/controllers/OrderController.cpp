/*
 * Carries out the player's actions on the order board and pays out finished orders. Each action
 * looks the order up by index and returns without effect unless it exists and, except for
 * cancelling, is in the state the action needs. Sending and speeding up charge first and change
 * the board in the payment's callback. Rewards arrive separately, through the OrderFinished
 * notification that init() subscribes to.
 */
#include "controllers/OrderController.h"

#include <memory>

#include "controllers/Controllers.h"
#include "controllers/UserController.h"
#include "core/NotificationManager.h"
#include "engine/scene/Node.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/UserInfo.h"

OrderController::~OrderController() {
    NotificationManager::getInstance()->removeObserver(this);
}

int OrderController::init() {
    // Registered with this as the owner, which is the key the destructor uses to remove it; the
    // lambda holds a bare this and must not outlive the controller.
    NotificationManager::getInstance()->addObserver<OrderStatus>(
        OrderStatus::OrderFinished,
        [this](OrderStatus const& status, void* sender, void* data) {
            finishOrder(status, sender, data);
        },
        this, nullptr, PriorityLevel3);
    return 1;
}

void OrderController::sendOrder(unsigned index, engine::Node* node) {
    OrderInfo* order = Models::order != nullptr ? Models::order->getOrder(index) : nullptr;
    if (order == nullptr || !order->hasState(OrderStateGenerated)) {
        return;
    }
    // The box stays alive while a shortage box asks for diamonds; sending closes it, so the
    // player watches the truck drive off.
    if (node != nullptr) {
        node->retain();
    }
    // A shared_ptr made from a null pointer with its own deleter still calls that deleter, hence
    // the null test inside.
    std::shared_ptr<engine::Node> held(node, [](engine::Node* n) {
        if (n != nullptr) {
            n->release();
        }
    });
    updateGoodsCount(
        [index, held](void*) {
            // The callback keeps the index, not the order pointer, because the payment may finish
            // after a wait for the player.
            Models::order->sendOrder(index);
            Models::order->updateOrdersState();
            markBuildingDirty();
            if (held != nullptr && held->getParent() != nullptr) {
                held->removeFromParent();
            }
        },
        order->getGoods(), -1);
}

void OrderController::cancelOrder(unsigned index, engine::Node* /*node*/) {
    if (Models::order == nullptr || Models::order->getOrder(index) == nullptr) {
        return;
    }
    Models::order->cancelOrder(index);  // the returned order goes at the end of this line
    markBuildingDirty();
}

void OrderController::fastGenerateOrder(unsigned index) {
    OrderInfo* order = Models::order != nullptr ? Models::order->getOrder(index) : nullptr;
    if (order == nullptr || !order->hasState(OrderStateWaiting)) {
        return;
    }
    updateDiamondCount(
        [index](void*) {
            Models::order->fastGenerateOrder(index);
            markBuildingDirty();
        },
        order->getFastGenerateCostDiamond(), -1);
}

void OrderController::receiptOrder(unsigned index, engine::Node* /*node*/) {
    OrderInfo* order = Models::order != nullptr ? Models::order->getOrder(index) : nullptr;
    if (order == nullptr || !order->hasState(OrderStateSent)) {
        return;
    }
    // Nothing is credited here: the reward is paid in finishOrder(), which answers the
    // notification.
    Models::order->finishOrder(index);
    markBuildingDirty();
}

void OrderController::finishOrder(OrderStatus const& /*status*/, void* /*sender*/, void* data) {
    // The data word points to a handle, not to the order itself, so both the pointer and the
    // handle are tested.
    auto* handle = static_cast<FinishedOrderHandle*>(data);
    if (handle == nullptr || !*handle) {
        return;
    }
    OrderInfo* order = handle->get();
    OrderRewardNode* reward = order->getReward();
    switch (order->getType()) {
        case OrderTypeCoin:
        case OrderTypeDiamond:
        case OrderTypeLetter:
        case OrderTypeStock:
            if (reward != nullptr) {
                updateItemCount(nullptr, *reward, 1);
            }
            break;
        default:
            break;
    }
    // Outside the switch on purpose: an order whose type pays nothing here still counts towards
    // the achievements.
    if (Controllers::user != nullptr) {
        Controllers::user->updateAchievement(AchievementType::Orders, order);
    }
}

void OrderController::receiveCollectionOrder(OrderInfo* order) {
    if (order == nullptr || order->getReward() == nullptr) {
        return;
    }
    OrderRewardNode* reward = order->getReward();
    // The type decides just the achievement; the reward below is credited either way.
    if (reward->getItemType() == BazaariumItemCollection) {
        Models::user->updateAchievement(AchievementType::CollectionRewards, 1);
    }
    updateItemCount(nullptr, *reward, 1);
}
