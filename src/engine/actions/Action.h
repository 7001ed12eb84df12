#pragma once

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Geometry.h"

namespace engine {

class Node;

// An action changes its target node over time. The action manager steps it once per frame with
// the frame's delta until it is done; actions are created autoreleased and retained while they
// run.
class Action : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    // The subclasses here build the copy through their create(), or in the same way, so it is
    // autoreleased and takes over the settings but not the progress, target or tag.
    virtual Action* clone() const = 0;
    // Keeps a plain pointer without retaining the node. Overrides call the base version first so
    // that target_ is set.
    virtual void startWithTarget(Node* target) { target_ = target; }
    // A null target_ is also the sign by which the containers learn that a child's callback has
    // stopped them, so an override must still reach this.
    virtual void stop() { target_ = nullptr; }
    virtual bool isDone() const { return true; }
    virtual void step(float dt) = 0;
    // Progress in [0, 1] for finite actions.
    virtual void update(float /*t*/) {}

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Action() = default;
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a known length, 0 unless it is set. The containers accept this type because they
// schedule by getDuration().
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    // Stores the value as given, without the lower limit of initWithDuration(). Sequence, Spawn
    // and Repeat work out their own length when created, so a child's duration has to be set
    // before that.
    void setDuration(float duration) { duration_ = duration; }

  protected:
    float duration_ = 0;
};

// Base of actions that last a duration: step() accumulates time and calls update() with the
// share of the duration that has passed, ending with exactly update(1). Custom interval actions
// derive from it and override update() (and startWithTarget() for their starting values).
class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    // May exceed the duration, since step() adds the full delta; RepeatForever takes the excess
    // from here.
    float getElapsed() const { return static_cast<float>(elapsed_); }

  protected:
    void initWithDuration(float duration);
    // Kept in double so that adding many small deltas loses little precision.
    double elapsed_ = 0;
    // Tells an action that has not been stepped yet from one of duration 0 that is finished.
    bool started_ = false;
};

// Happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;

  protected:
    // Set by step(), not by update(), so it stays false when a container runs the action.
    bool done_ = false;
};

// ---- instants

class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> function);
    // The target node is passed to the function.
    static CallFunc* create(std::function<void(Node*)> function);
    CallFunc* clone() const override;
    void update(float t) override;

  private:
    // At most one of the two is set, depending on which create() was used; update() tries this one
    // first.
    std::function<void()> function_;
    std::function<void(Node*)> functionN_;
};

class Show : public ActionInstant {
  public:
    static Show* create();
    Show* clone() const override { return create(); }
    void update(float t) override;
};

class Hide : public ActionInstant {
  public:
    static Hide* create();
    Hide* clone() const override { return create(); }
    void update(float t) override;
};

class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create();
    RemoveSelf* clone() const override { return create(); }
    void update(float t) override;
};

// Sets the position at once, without regard to where the node was.
class Place : public ActionInstant {
  public:
    static Place* create(const Vec2& position);
    Place* clone() const override { return create(position_); }
    void update(float t) override;

  private:
    Vec2 position_;
};

// ---- intervals

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    // Inherits the empty update(), so it just takes up time, for example between two steps of a
    // sequence.
    DelayTime* clone() const override { return create(duration_); }
};

// Moves by an offset and adds to the movements of others instead of overwriting them.
class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override { return create(duration_, delta_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

// Moves to a fixed point by turning it into a MoveBy offset at each start.
class MoveTo : public MoveBy {
  public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override { return create(duration_, end_); }
    void startWithTarget(Node* target) override;

  private:
    // Kept apart from delta_, which is recomputed at each start, so that clone() passes on the
    // point and not an offset.
    Vec2 end_;
};

// A cubic Bezier path relative to the start: the end point and two control points are offsets
// from where the target stands when the action starts.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

class BezierBy : public ActionInterval {
  public:
    static BezierBy* create(float duration, const BezierConfig& config);
    BezierBy* clone() const override { return create(duration_, config_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    BezierConfig config_;
    Vec2 start_;
    Vec2 previous_;
};

// The same with absolute points.
class BezierTo : public BezierBy {
  public:
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const override { return create(duration_, absolute_); }
    void startWithTarget(Node* target) override;

  private:
    // The points as given to create(); the inherited config_ holds the offsets derived from them
    // at the start.
    BezierConfig absolute_;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override { return create(duration_, endX_, endY_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    // The differences are derived at the start from the other four, so clone() passes on just the
    // end values.
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

// Multiplies the scale by factors, which it keeps in endX_ and endY_. It derives from ScaleTo to
// share update() and differs only in how the differences are computed.
class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override { return create(duration_, endX_, endY_); }
    void startWithTarget(Node* target) override;
};

// Turns to an angle by the shorter way. It sets both rotation axes together through setRotation(),
// unlike RotateBy.
class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override { return create(duration_, end_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float end_ = 0, start_ = 0, delta_ = 0;
};

// Turns by an angle in the direction of its sign, without shortening: 720 makes two full turns.
class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override { return create(duration_, delta_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    // The starting angles are per axis, so a skewed node keeps its skew while turning.
    float delta_ = 0, startX_ = 0, startY_ = 0;
};

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    FadeTo* clone() const override { return create(duration_, to_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    std::uint8_t to_ = 255;
    // Overwritten with the node's opacity at each start.
    std::uint8_t from_ = 255;
};

// A FadeTo with the end value 255. It has its own clone() so that the copy is a FadeIn too.
class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override { return create(duration_); }
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override { return create(duration_); }
};

// Blends each colour channel from the node's colour at the start to the given one.
class TintTo : public ActionInterval {
  public:
    static TintTo* create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    TintTo* clone() const override { return create(duration_, to_.r, to_.g, to_.b); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Color3B to_;
    Color3B from_;
};

class TintBy : public ActionInterval {
  public:
    static TintBy* create(float duration, int dr, int dg, int db);
    TintBy* clone() const override { return create(duration_, dr_, dg_, db_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    // Signed and wider than a byte, so a channel can be darkened as well; the results are limited
    // to 0 to 255 in update().
    int dr_ = 0, dg_ = 0, db_ = 0;
    Color3B from_;
};

// Runs its actions one after another; an action's end and the next one's start fall in the same
// step, so a sequence lasts exactly the sum of its parts.
class Sequence : public ActionInterval {
  public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    // Lets callers list actions of different types directly; each pointer is converted to
    // FiniteTimeAction* and the vector version does the rest.
    template <typename... A>
    static Sequence* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    ~Sequence() override;
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    // Each entry is retained in create() and released in the destructor.
    std::vector<FiniteTimeAction*> actions_;
    // The time at which the action of the same index ends, counted from the start of the sequence,
    // so the values do not decrease when no duration is negative.
    std::vector<double> ends_;
    std::size_t current_ = 0;
    // Whether the action at current_ has had its startWithTarget(); stop() uses it to leave an
    // action that has not started alone.
    bool currentStarted_ = false;
};

// Runs its actions side by side; it lasts as long as the longest.
class Spawn : public ActionInterval {
  public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... A>
    static Spawn* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    ~Spawn() override;
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    std::vector<FiniteTimeAction*> actions_;
    // One flag per child. A finished child is neither updated nor stopped again until the next
    // start.
    std::vector<bool> finished_;
};

// Runs one action a fixed number of times, restarting it for each round, so a relative move goes
// on from where the last round ended.
class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 1;
    // Rounds finished since the start; it reaches times_ at the end, and stop() then leaves the
    // inner action alone.
    unsigned completed_ = 0;
};

// Restarts an interval action without end, so it has to be stopped from outside. The inner action
// must be an interval because the loop relies on its isDone() and elapsed time.
class RepeatForever : public Action {
  public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;

  private:
    ActionInterval* inner_ = nullptr;
};

// Runs `inner` at the pace of decorative motions (Director::isPacedFrame): the time of the
// frames in between is summed and handed to it on the next paced frame. For loops that look
// the same at half the frame rate (a pulse, a bob, a walk); its tag is its own.
class Paced : public Action {
  public:
    static Paced* create(Action* inner);
    ~Paced() override;
    Paced* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override;
    void step(float dt) override;

  private:
    Action* inner_ = nullptr;
    double pending_ = 0;
};

// Drives a progress timer's percentage.
class ProgressTo : public ActionInterval {
  public:
    static ProgressTo* create(float duration, float percent);
    ProgressTo* clone() const override { return create(duration_, to_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float to_ = 100;
    // Read from the timer at each start, whereas ProgressFromTo has it set once by create().
    float from_ = 0;
};

class ProgressFromTo : public ActionInterval {
  public:
    static ProgressFromTo* create(float duration, float from, float to);
    ProgressFromTo* clone() const override { return create(duration_, from_, to_); }
    void update(float t) override;

  private:
    float from_ = 0;
    float to_ = 100;
};

}  // namespace engine
