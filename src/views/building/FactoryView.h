#pragma once

#include <map>

#include "views/building/BaseFloorView.h"

namespace engine {
class Sprite;
}
class FactoryInfo;
class GoodsConfigure;
class StuffConfigure;

// A factory floor: the base view plus the goods and materials lying on the floor, the stocking
// progress and the workers walking about.
class FactoryView : public BaseFloorView {
  public:
    static constexpr int kLyingZ = 3;
    // Materials lying on the floor hop and twinkle so that they read as things to pick up.
    static constexpr float kHopHeight = 12;
    static constexpr float kHopSeconds = 0.18f;
    static constexpr float kHopPause = 1.4f;
    static constexpr float kTwinkleSeconds = 0.35f;
    static constexpr float kTwinkleRest = 1.2f;
    static constexpr float kTwinkleScale = 1.4f;
    static constexpr const char* kSparklePicture = "items/sparkle.png";

    static FactoryView* create(BaseFloorInfo* floor);
    ~FactoryView() override;
    bool init() override;

    bool onTouchBeganFloor(engine::Touch* touch) override;
    void onTouchMoveFloor(engine::Touch* touch) override;
    void onStateChanged(FloorStatus const& status, void* sender, void* data) override;

    // The goods with the smallest key, or null.
    engine::Sprite* getFrontGoods() const;
    void addStuff(unsigned key, StuffConfigure* stuff);
    void addMaterial(unsigned key, GoodsConfigure* goods);
    void updateStocking(void* unused);
    void activatedChange();
    void addResident();

    FactoryInfo* getFactory() const;
    const std::map<unsigned, engine::Sprite*>& getGoodsSprites() const { return goods_; }
    const std::map<unsigned, engine::Sprite*>& getStuffSprites() const { return stuff_; }
    unsigned getStockingTimer() const { return stockingTimer_; }

  protected:
    using BaseFloorView::BaseFloorView;

  private:
    void stopStockingTimer();
    void showStocking();
    void showSkippedTicks() override;
    engine::Sprite* lay(const std::string& picture, unsigned key, float scale, float pulse);
    void invitePickUp(engine::Sprite* sprite);

    std::map<unsigned, engine::Sprite*> goods_;
    std::map<unsigned, engine::Sprite*> stuff_;
    unsigned stockingTimer_ = 0;
    // The last once-a-second figures of the stocking, while out of view: seconds left and in
    // all (negative: none skipped).
    long skippedLeft_ = -1;
    long skippedTotal_ = 0;
};
