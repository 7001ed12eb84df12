#pragma once

#include "views/BaseBoxView.h"

namespace engine::ui {
class ListView;
}  // namespace engine::ui

// The achievements ("achievement.csb"): one card per achievement of the player, in type order,
// with its badge, its current tier's text and target, how far through the tiers it is, and its
// reward: a button while the reward waits, a dimmed one while in progress, "completed" once
// every tier is received. The list redraws when a target is reached or a reward received,
// keeping its scroll position. A box of the normal layer.
class AchievementBoxView : public BaseNormalBoxView {
  public:
    BZ_BOX_CREATE_FUNC(AchievementBoxView)
    bool init() override;
    ~AchievementBoxView() override;

    void showBox();
    void updateShowBox();
    void onOpenAnimationFinished() override;
    void closePopup(engine::Ref* sender);

    engine::Node* getPanel() const { return panel_; }
    engine::ui::ListView* getList() const { return list_; }

  protected:
    AchievementBoxView() = default;

  private:
    engine::Node* panel_ = nullptr;
    engine::ui::ListView* list_ = nullptr;
};
