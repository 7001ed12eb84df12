#pragma once

#include "controllers/Screen.h"
#include "engine/base/RefPtr.h"

class InitializeSceneView;

// The screen the controllers show through: the boxes, tips and busy wheel of the running game
// scene, and the start's scenes. Installed once a game scene is built (BaseSceneView::init) or
// by the application at start-up (install()).
class BoxScreen : public Screen {
  public:
    ~BoxScreen() override;

    // Installs a BoxScreen unless one is installed.
    static void install();

    void tip(const std::string& text) override;
    void busy(bool shown) override;
    void offerLack(const rules::Quote& lack, Action consent) override;
    void offerDiamondShop() override;
    bool confirm(const std::string& text, Action ok, Action cancel) override;
    bool choose(const std::string& text, const std::string& first, const std::string& second,
                Action onFirst, Action onSecond) override;

    void openFloor(BaseFloorInfo* floor) override;
    void openFactory(FactoryInfo* factory) override;
    void showUnlockedFloor(FloorConfigure* record, Action next) override;
    void showUnlockedMaterials() override;
    void offerExpansion(BuildingExpandConfigure* expansion) override;
    void showResident(ResidentInfo* resident) override;
    void showRecruitKinds(BedInfo* bed) override;
    void showCandidates(BedInfo* bed) override;
    void showWorkers(const std::vector<ResidentInfo*>& idle, FactoryInfo* factory,
                     unsigned line) override;

    bool showFirstScene(Action entered) override;
    void showLoginButtons() override;
    void releaseFirstScene() override;
    bool hasFirstScene() const override { return !firstScene_.empty(); }
    bool showBuildingScene(const std::string& notice, bool withGuide) override;
    void removeGuide() override;
    void rebuildBuildingScene(bool withGuide) override;
    bool useLanguage(const std::string& code) override;
    bool useTextSize(int percent) override;

  private:
    engine::RefPtr<InitializeSceneView> firstScene_;  // while it is kept
};
