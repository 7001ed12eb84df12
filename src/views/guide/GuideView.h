#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {
class ClippingNode;
class EventListenerTouchOneByOne;
class LayerColor;
class Sprite;
class Touch;
}  // namespace engine

// The first-run tutorial: a fixed script of steps laid over the building scene. At each step a
// picture with the instruction, a pulsing hand and exactly one rectangle of the screen that takes
// a tap; every other touch is swallowed. A tap inside the rectangle is passed on to the game
// beneath through the platform's touch input, and the script moves on. After the last step the
// system controller records the tutorial as done and removes this layer.
class GuideView : public engine::Layer {
  public:
    static constexpr int kStepCount = 30;
    // The steps the script treats in a way of its own (docs/tutorial.md says what each does).
    enum Step : int {
        kStepNone = -1,
        kStepWelcome = 0,          // creates the hand and shows the welcome's second card
        kStepPickFactory = 1,      // the second card goes
        kStepOfferQuickBuild = 2,  // reached by a tap, it starts the skip timer
        kStepQuickBuild = 3,       // stops the skip timer; its tap lands in step 2's hole
        kStepAfterSkip = 4,        // where the skip timer lands
        kStepFactoryUnlocked = 5,  // waits for the opening animation
        kStepGoodsUnlocked = 6,    // waits for the next unlock box
        kStepOpenFactory = 7,      // waits, then shows its card
        kStepFirstQueue = 8,       // steps 8 to 11 queue four jobs; the hand pauses between
        kStepLastQueue = 11,       //   pulses
        kStepCollectGoods = 14,    // the one step at which a tap on a factory collects
        kStepTruckTrip = 17,       // no touch reaches the game for the truck's whole trip
        kStepHiring = 23,          // waits for the hiring to finish
    };
    // Step 2 moves on by itself after a minute (the decoration ends meanwhile) to step 4.
    static constexpr float kSkipSeconds = 60;
    static constexpr int kPictureZ = 3;
    static constexpr int kHandZ = 4;
    static constexpr const char* kHandPicture = "guide/gesture0017.png";
    // The hand's fingertip lies this far below its position (above it when turned over).
    static constexpr float kFingertipReach = 25;

    static GuideView* create();
    ~GuideView() override;
    bool init() override;
    void onExit() override;

    void toNextStep();
    void setNextDetails();
    bool onTouchBegan(engine::Touch* touch, engine::Node* target);
    void onTouchEnded(engine::Touch* touch, engine::Node* target);
    void setStepImage() {}

    int getStep() const { return step_; }
    bool isBusy() const { return busy_; }
    const std::vector<engine::Rect>& getStepRects() const { return stepRects_; }
    engine::LayerColor* getHole() const { return hole_; }
    engine::LayerColor* getCover() const { return cover_; }
    engine::ClippingNode* getClip() const { return clip_; }
    // The instruction picture (hidden between pictures), the welcome's second picture and the
    // hand; null when not there.
    engine::Sprite* getTextPicture() const { return textPicture_; }
    engine::Sprite* getSecondPicture() const { return secondPicture_; }
    engine::Sprite* getHand() const { return hand_; }
    // Where the hand points, in design points.
    engine::Vec2 getFingertip() const;
    // The picture file the text sprite shows, empty before the first one.
    const std::string& getTextPictureFile() const { return textFile_; }
    unsigned getSkipTimer() const { return skipTimer_; }

    // Whether a step's widget is there to take its tap: a step on a box (kBoxSteps) needs a box
    // open (or opening: the tap ends its animation), a step on the tower needs every box gone
    // and the goods collected in the bag (none still flying there).
    // A tap made before is swallowed and the step waits for the next one, so a quick player
    // cannot move the script on past an action that did not happen.
    static bool stepOnBox(int step);
    static bool sceneReadyFor(int step);
    // What decides it (tests without boxes put their own).
    void setReadyCheck(std::function<bool(int)> check) { readyCheck_ = std::move(check); }

  protected:
    GuideView() = default;

  private:
    std::function<bool(int)> readyCheck_ = &GuideView::sceneReadyFor;
    // The step's "takes its tap" line waits until the step is ready.
    void announceWhenReady();
    void update(float dt) override;
    bool announcing_ = false;
    void setStepRect();
    void enterStep();
    void finish();
    void showText(const char* file, engine::Vec2 position);
    void hideText();
    void placeHand(engine::Vec2 position, bool fromBelow, bool pause);
    // Disables every touch for `seconds`, then runs `then` and enables them again.
    void holdTouches(float seconds, std::function<void()> then);
    void startSkipTimer();
    void stopSkipTimer();

    engine::ClippingNode* clip_ = nullptr;
    engine::LayerColor* cover_ = nullptr;
    engine::LayerColor* hole_ = nullptr;
    int step_ = kStepNone;
    std::vector<engine::Rect> stepRects_;
    bool busy_ = false;
    engine::Sprite* textPicture_ = nullptr;
    engine::Sprite* secondPicture_ = nullptr;
    engine::Sprite* hand_ = nullptr;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
    unsigned skipTimer_ = 0;
    std::string textFile_;
    bool holding_ = false;
    bool finished_ = false;
};
