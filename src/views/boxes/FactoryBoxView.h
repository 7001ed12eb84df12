#pragma once

#include <vector>

#include "views/boxes/CountdownBoxView.h"

namespace engine {
class Ref;
namespace ui {
class TextBMFont;
class Widget;
}  // namespace ui
}  // namespace engine

class FactoryInfo;
class ResidentView;

// A factory's production panel ("workShop.csb"): the factory's name, level and upgrade state;
// the goods in production with its countdown and the finish-now price; the waiting queue with
// its locked places and the button that buys the next one; and the products the factory makes,
// each with its making time, its inputs against the player's stock, a worker seat and the heart
// that tells whether the seated worker likes the product.
class FactoryBoxView : public CountdownBoxView {
  public:
    BZ_BOX_CREATE_FUNC(FactoryBoxView)
    bool init() override;
    // A closed box stops listening and counting at once, even before it is freed.

    void showBox(FactoryInfo* factory);
    void onOpenAnimationFinished() override;

    // Redraws the waiting queue.
    void stockQueueInit();
    // Redraws the goods in production.
    void makeMaterialChange();
    // Redraws the product list.
    void addMaterialQueueInit();
    // Redraws the level and the upgrade button or hint.
    void refreshFactoryLevel();
    // Shows a newly bought queue place.
    void dilatation();
    // One tick of the production countdown.
    void makeTimeCountDown(void* unused);

    // Handlers: a click on a queue place; touches on a product and on the finish-now button,
    // acting on release.
    void clickMaterialQueue(engine::Ref* sender);
    void AddMaterial(engine::Ref* sender, int touchType);
    void clickFastProcessing(engine::Ref* sender, int touchType);

    engine::Node* getPanel() const { return panel_; }
    FactoryInfo* getFactory() const { return factory_; }
    const std::vector<ResidentView*>& getWorkerFigures() const { return workerFigures_; }

  protected:
    FactoryBoxView() = default;

  private:
    void observe();
    void showCountdown();
    void annotationClicked();
    void placeAddButton(unsigned slot);

    FactoryInfo* factory_ = nullptr;
    engine::Node* panel_ = nullptr;
    engine::ui::TextBMFont* countdownLabel_ = nullptr;
    engine::ui::TextBMFont* fastPriceLabel_ = nullptr;
    int countdownSeconds_ = 0;
    std::vector<ResidentView*> workerFigures_;
};
