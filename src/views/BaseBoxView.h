#pragma once

#include <functional>
#include <optional>

#include "configures/ConfigureKeys.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {
class Touch;
class EventListenerTouchOneByOne;
}  // namespace engine

// A modal dialog. Boxes are opened through a scene's box layer (BoxView<T>::createBox<U>()),
// which gives each its own dimming mask; the box then fills itself in its showBox() and starts
// its opening animation.
class BaseBoxView : public engine::Layer {
  public:
    bool init() override;

    // Opening animations: grow from the centre, or slide up from below the screen.
    void scaleOut();
    void slideOut();
    // The close button below the box's centre; a click closes the box.
    void addButtonClose();

    virtual void beforeOpenAnimation() {}
    virtual void onOpenAnimationFinished() {}

    // The box claims every touch that reaches it.
    virtual bool onTouchBegan(engine::Touch* touch, engine::Node* target);

  protected:
    BaseBoxView() = default;
    // Plays `effect` (if any), runs `callback` while the box is still open (it may
    // open the next box), then closes the box. Once the box has left its layer (a second tap in
    // the same frame) nothing happens.
    void closeAfter(std::optional<AudioEffects> effect, const std::function<void(void*)>& callback);

  private:
    // The end of an opening animation: logged, then onOpenAnimationFinished().
    void opened();
    // A box takes taps as soon as it shows: a touch that begins while it is still opening ends
    // the animation first (the box at its place and size), so the touch lands on the widgets
    // where they will stay.
    void startOpening(engine::Vec2 target);
    void finishOpening();
    engine::RefPtr<engine::EventListenerTouchOneByOne> hurry_;
    engine::Vec2 openTarget_;

  public:
    ~BaseBoxView() override;
};

// Boxes of the scene's normal layer (the game's panels).
class BaseNormalBoxView : public BaseBoxView {
  public:
    // Any removal closes the box: it leaves its layer together with its mask, always with
    // cleanup, and the mask below it darkens the screen again.
    void removeFromParentAndCleanup(bool cleanup) override;

  protected:
    BaseNormalBoxView() = default;
};

// Boxes of the scene's top layer (confirmations, shortages, unlock prompts).
class BaseTopBoxView : public BaseBoxView {
  public:
    void removeFromParentAndCleanup(bool cleanup) override;

  protected:
    BaseTopBoxView() = default;
};

// The create() every box class offers: a new box, initialised and autoreleased, or null when
// its init() fails.
#define BZ_BOX_CREATE_FUNC(Type) \
    static Type* create() {      \
        auto* box = new Type();  \
        if (!box->init()) {      \
            delete box;          \
            return nullptr;      \
        }                        \
        box->autorelease();      \
        return box;              \
    }

// A box of which at most one is open at a time: create() is null while one lives. `Box` derives
// from SingleInstanceBox<Box, Base> and befriends it, so its constructor can stay protected.
template <class Box, class Base>
class SingleInstanceBox : public Base {
  public:
    static Box* create() {
        if (live_ != nullptr) {
            return nullptr;
        }
        auto* box = new Box();
        if (!box->init()) {
            delete box;
            return nullptr;
        }
        live_ = box;
        box->autorelease();
        return box;
    }
    static Box* live() { return static_cast<Box*>(live_); }

  protected:
    SingleInstanceBox() = default;
    ~SingleInstanceBox() override {
        if (live_ == this) {
            live_ = nullptr;
        }
    }

  private:
    static inline SingleInstanceBox* live_ = nullptr;
};
