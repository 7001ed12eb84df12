#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "views/boxes/CountdownBoxView.h"

namespace engine {
class Armature;
class Ref;
namespace ui {
class Widget;
}
}  // namespace engine

class OrderFactoryInfo;
class OrderInfo;

// The order board ("orderPanel.csb"): up to six customer slots along the top and, below them,
// the selected order's detail — its goods against the player's stock, the countdown to the next
// customer, or the reward of an order on its way or delivered — with the delete, send, collect
// and call-now buttons. It plays the reward flights and opens the mystery box of a collection
// order, whose reward is booked only once the box has opened.
class OrderBoxView : public CountdownBoxView {
  public:
    // Flies a copy of a reward picture to the currency bar: type 0 coins, 1 diamonds. The
    // building scene's currency bar installs it; without one the box flies the picture itself.
    using RewardFlight = std::function<void(engine::Node* icon, int type)>;
    static void setRewardFlight(RewardFlight flight);

    BZ_BOX_CREATE_FUNC(OrderBoxView)
    bool init() override;
    // A closed box stops listening and counting at once, even before it is freed.

    void showBox(OrderFactoryInfo* orders);
    // As showBox, opened on the order the truck deals with: the first delivered order, else the
    // first on its way, else the first slot.
    void showTruckBox(OrderFactoryInfo* orders);
    void onOpenAnimationFinished() override;

    // Redraws the six slots.
    void orderQueueInit();
    // Selects the slot whose user data (its 1-based number) the sender carries, or keeps the
    // selection when the sender carries 0 (the box itself), and redraws the detail.
    void orderMaterialInit(engine::Ref* sender);
    // The buttons and panels for the state of order `index`.
    void footShowState(unsigned index);
    // One tick of the waiting countdown.
    void countDown(void* unused);

    // Buttons; the sender's user data is the order index.
    void touchChanel(engine::Ref* sender);
    void touchSure(engine::Ref* sender);
    void touchGet(engine::Ref* sender);

    // Rewards of a collected order.
    void dropReward(int type);
    void CollectOrderFinish(std::shared_ptr<OrderInfo> const& order);
    void boxAnimationBack(OrderInfo* order);

    engine::Node* getPanel() const { return panel_; }
    unsigned getSelected() const { return selected_; }
    int getCountdownSeconds() const { return countdownSeconds_; }
    engine::Armature* getBoxAnimation() const { return boxAnimation_; }
    const std::vector<engine::ui::Widget*>& getGoodsTiles() const { return goodsTiles_; }
    // The slot widget "order%d" with the 1-based number `slot`, or null.
    engine::ui::Widget* slotWidget(unsigned slot) const;

  protected:
    OrderBoxView() = default;

  private:
    void observe();
    void redraw();
    void clearTiles();
    void showReward(engine::Node* ico, engine::Node* label, const OrderInfo& order) const;
    void placePriceItem(const OrderInfo& order);
    void addTiles(const OrderInfo& order);
    void removeBoxAnimation();

    OrderFactoryInfo* orders_ = nullptr;
    unsigned selected_ = 0;
    engine::Node* panel_ = nullptr;
    int countdownSeconds_ = 0;
    std::shared_ptr<OrderInfo> keptOrder_;
    std::vector<engine::ui::Widget*> goodsTiles_;
    engine::Armature* boxAnimation_ = nullptr;
};
