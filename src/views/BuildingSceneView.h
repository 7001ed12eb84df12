#pragma once

#include "views/BaseSceneView.h"

class BuildingView;
class MenuView;
class CurrencyBarView;
class DropCoinView;
class GuideView;

// The game's main screen: the tower, the menu, the collect flights, the top currency bar and,
// while the tutorial runs, the guide. It hands the building controller the hooks through which
// the rules reach these views, and takes them back when it goes.
class BuildingSceneView : public BaseSceneView {
  public:
    static constexpr int kBuildingZ = 3;
    static constexpr int kMenuZ = 3;
    static constexpr int kCurrencyBarZ = 5;
    static constexpr int kDropCoinZ = 5;
    static constexpr int kGuideZ = 7;

    static BuildingSceneView* create();
    ~BuildingSceneView() override;
    bool init() override;
    void onEnter() override;

    void showGuide();
    void removeGuide();
    bool isGuideShown() const { return guideShown_; }
    // The tutorial's step while it is shown (-1 before its first step).
    void setGuideStep(int step) { guideStep_ = step; }

    BuildingView* getBuildingView() const { return buildingView_; }
    MenuView* getMenuView() const { return menuView_; }
    CurrencyBarView* getCurrencyBarView() const { return currencyBarView_; }
    DropCoinView* getDropCoinView() const { return dropCoinView_; }
    GuideView* getGuideView() const { return guideView_; }

    // The running scene when it is the building scene, else null.
    static BuildingSceneView* running();

  protected:
    BuildingSceneView() = default;

  private:
    void installHooks();

    MenuView* menuView_ = nullptr;
    CurrencyBarView* currencyBarView_ = nullptr;
    BuildingView* buildingView_ = nullptr;
    DropCoinView* dropCoinView_ = nullptr;
    GuideView* guideView_ = nullptr;
    bool guideShown_ = false;
    int guideStep_ = -1;
};
