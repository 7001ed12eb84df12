/*
 * Turns the order board's actions into rules and finished-order notices into credits. Sending and
 * hurrying go through ask(), which may first put a question to the player, while cancelling and
 * taking a receipt run their rule at once on the current state.
 */
#include "controllers/OrderController.h"

#include <memory>

#include "core/NotificationManager.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/UserInfo.h"
#include "models/rules/OrderRules.h"

OrderController::~OrderController() {
    // The observer's lambda captures this, so it must be withdrawn before the controller goes.
    NotificationManager::getInstance()->removeObserver(this);
}

int OrderController::init() {
    NotificationManager::getInstance()->observe<OrderStatus::OrderFinished>(
        [this](OrderFactoryInfo*, FinishedOrderHandle* handle) { finishOrder(handle); }, this,
        PriorityLevel3);
    return 1;
}

void OrderController::sendOrder(unsigned index, engine::Node* node) {
    // The box stays alive while a shortage box asks for diamonds; sending closes it, so the
    // player watches the truck drive off.
    engine::RefPtr<engine::Node> held(node);
    ask(rules::SendOrder{index}, [held] {
        // The node may be null, or already off its parent by the time the player answers: held
        // keeps the object alive, not its place in the scene.
        if (held != nullptr && held->getParent() != nullptr) {
            held->removeFromParent();
        }
    });
}

void OrderController::cancelOrder(unsigned index, engine::Node* /*node*/) {
    rules::State state = rules::State::current();
    rules::execute(state, rules::CancelOrder{index});
}

void OrderController::fastGenerateOrder(unsigned index) {
    ask(rules::HurryOrder{index});
}

void OrderController::receiptOrder(unsigned index, engine::Node* /*node*/) {
    rules::State state = rules::State::current();
    rules::execute(state, rules::ReceiptOrder{index});
}

void OrderController::finishOrder(FinishedOrderHandle* handle) {
    // Both the pointer and the order it should hold are checked, since the credit below
    // dereferences both.
    if (handle == nullptr || !*handle) {
        return;
    }
    rules::State state = rules::State::current();
    rules::creditOrder(state, *handle->get());
}

void OrderController::receiveCollectionOrder(OrderInfo* order) {
    if (order == nullptr) {
        return;
    }
    rules::State state = rules::State::current();
    rules::creditCollectionOrder(state, *order);
}
