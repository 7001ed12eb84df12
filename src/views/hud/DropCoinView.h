#pragma once

#include "core/NotificationStatus.h"
#include "engine/scene/Node.h"

namespace engine::ui {
class Widget;
}

// The top bar: coins and diamonds (the pills at the bottom corners), the warehouse and bag
// gauges with their upgrade marks, and the gift offer. Values roll to their new amount and a
// floating "+n" tells the change. The bar lies under the boxes' dimming, so while a box is open
// the changes are summed, one per gauge, and float when the last box has closed.
class DropCoinView : public engine::Layer {
  public:
    static constexpr int kGiftPulseTag = 7401;
    static constexpr int kMarkBobTag = 7402;
    static constexpr int kDeltaLabelTag = 7403;
    // The gauges' bar: cyan while there is room, orange when full.
    static constexpr engine::Color3B kTint{0, 255, 255};
    static constexpr engine::Color3B kFullTint{255, 155, 0};

    static DropCoinView* create();
    ~DropCoinView() override;
    bool init() override;

    // A change of the account by `delta` (the notification's payload).
    void updateCoin(long long delta);
    void updateDiamond(long long delta);
    void updateWarehouse(long long delta);
    void updateBag();
    void updateGift();
    void update(float dt) override;

    // The number of gift packs that count against the offer (1 when the novice gift is free).
    static int countedGifts();
    // Whether the gift button shows for a tower of `floors` floors with `gifts` counted.
    static bool giftShown(int floors, int gifts) { return floors / 5 - gifts >= 1; }
    // The "+n" text of a change (coins, warehouse) and of a diamond change.
    static std::string deltaText(long long delta);
    static std::string diamondDeltaText(long long delta);

  protected:
    DropCoinView() = default;

    // A bag at least this full (in percent) warns once, when a change brings it there.
    static constexpr int kBagNearlyFullPercent = 90;

  private:
    bool bagNearlyFull_ = false;
    // The three gauges that float their changes.
    enum Gauge { Coins, Diamonds, Warehouse, GaugeCount };
    struct Held {
        bool waiting = false;
        long long delta = 0;
    };

    // Floats the change of a gauge now, or holds it while a box is open.
    void tellChange(Gauge gauge, long long delta);
    void floatChange(Gauge gauge, long long delta);
    void floatLabel(engine::Node* parent, const std::string& text, engine::Vec2 at, float rise);
    void setBar(engine::Node* gauge, int amount, int capacity, bool warehouse);

    engine::Node* root_ = nullptr;
    engine::Node* mark1_ = nullptr;
    engine::Node* mark2_ = nullptr;
    Held held_[GaugeCount];
};
