#pragma once

#include "controllers/BaseController.h"
#include "core/NotificationStatus.h"

namespace engine {
class Node;
}
class OrderInfo;

// The player's actions on the order board, and the crediting of order rewards.
class OrderController : public BaseController {
  public:
    OrderController() = default;
    ~OrderController() override;

    // Subscribes to finished orders. Returns 1.
    int init() override;

    void sendOrder(unsigned index, engine::Node* node);
    void cancelOrder(unsigned index, engine::Node* node);
    void fastGenerateOrder(unsigned index);
    void receiptOrder(unsigned index, engine::Node* node);
    // Credits coin, diamond, letter and stock orders; collection orders wait for
    // receiveCollectionOrder.
    void finishOrder(FinishedOrderHandle* handle);
    void receiveCollectionOrder(OrderInfo* order);
};
