#pragma once

#include <unordered_map>

#include "core/NotificationStatus.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {
class FactoryInfo;
class Sprite;
}  // namespace engine

// What a collect flight carries.
enum class CollectionAnimateType : int {
    CollectCoins = 0,
    CollectDiamond = 1,
    CollectGoods = 2,
    CollectStuff = 3,
};

// The layer of collect flights: coins, diamonds, goods and materials fly from where they were
// won to the bar. A goods sprite waits at the bag until its booking (FactoryStatus 4) removes it.
class CurrencyBarView : public engine::Layer {
  public:
    static constexpr int kCoinCount = 10;
    static constexpr int kGoodsZ = 3;

    static CurrencyBarView* create();
    ~CurrencyBarView() override;
    bool init() override;

    void playCollectAnimate(engine::Node* node, CollectionAnimateType type, FactoryInfo* factory);
    // The key a goods flight is kept under.
    static unsigned flightKey(unsigned goodsKey, unsigned floorNumber) {
        return goodsKey + 1000 * floorNumber;
    }
    const std::unordered_map<unsigned, engine::RefPtr<engine::Sprite>>& getFlyingGoods() const {
        return goods_;
    }

  private:
    CurrencyBarView() = default;
    engine::Sprite* copyOf(engine::Node* node) const;

    std::unordered_map<unsigned, engine::RefPtr<engine::Sprite>> goods_;
};
