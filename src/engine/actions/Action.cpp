/*
 * Changes nodes over time: moves, turns, scales, fades, tints, callbacks, and the containers that
 * combine them. An action is started on a node, stepped until it is done, then stopped; step()
 * turns time into a share from 0 to 1 and hands that to update(). Sequence, Spawn and Repeat drive
 * their parts through update() alone, so a part's own elapsed time and done flag stay untouched
 * there, while RepeatForever and Paced forward step(). Starting values are read in
 * startWithTarget(), which must come before update(). A part may stop its own container in
 * mid-update, which clears target_, so containers test it again.
 */
#include "engine/actions/Action.h"

#include <cmath>

#include "engine/base/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProgressTimer.h"

namespace engine {

namespace {

// Floating-point slack when deciding that an interval has run its full duration.
constexpr double kTimeEpsilon = 1e-6;

// Hands the creator's reference to the autorelease pool. Whoever keeps the action longer has to
// retain it, as the containers below do with their parts.
template <typename T>
T* made(T* action) {
    action->autorelease();
    return action;
}

// Rounds to the nearest value instead of cutting off: from 0 to 255 at t = 0.5 gives 127.5, stored
// as 128. At t = 1 the result is exactly `b`.
std::uint8_t lerpByte(std::uint8_t a, std::uint8_t b, float t) {
    const float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

// ---- base classes

void ActionInterval::initWithDuration(float duration) {
    // A negative duration becomes 0, which makes the action finish on its first step.
    duration_ = std::max(0.0f, duration);
}

// Clears the progress of an earlier run, so one object can be run again; the repeating actions
// depend on this. Overrides call it before they read their own starting values.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    started_ = false;
}

// The started_ test makes an action of no duration wait for one step. Without it such an action
// would count as done before update(1) had run.
bool ActionInterval::isDone() const {
    return started_ && elapsed_ + kTimeEpsilon >= static_cast<double>(duration_);
}

// With a duration of 0.5 and 0.2 elapsed, update() gets 0.4. At or past the end, and for a
// duration of 0, t stays 1, so an overshooting frame still lands exactly on the end value. The
// surplus remains in elapsed_, where RepeatForever picks it up.
void ActionInterval::step(float dt) {
    started_ = true;
    elapsed_ += static_cast<double>(dt);
    float t = 1;
    if (duration_ > 0 && elapsed_ + kTimeEpsilon < static_cast<double>(duration_)) {
        t = static_cast<float>(elapsed_ / static_cast<double>(duration_));
    }
    update(std::clamp(t, 0.0f, 1.0f));
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

// done_ is set before update() because the effect may run game code that stops or restarts this
// action; a restart's reset of done_ is then not overwritten.
void ActionInstant::step(float /*dt*/) {
    done_ = true;
    update(1);
}

// ---- instants

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc();
    action->function_ = std::move(function);
    return made(action);
}

CallFunc* CallFunc::create(std::function<void(Node*)> function) {
    auto* action = new CallFunc();
    action->functionN_ = std::move(function);
    return made(action);
}

// Copies both functions, of which each create() fills just one, so the copy calls the same form as
// its source.
CallFunc* CallFunc::clone() const {
    auto* action = new CallFunc();
    action->function_ = function_;
    action->functionN_ = functionN_;
    return made(action);
}

// The form without a parameter is tried first. With both functions empty nothing is called and the
// action still completes.
void CallFunc::update(float /*t*/) {
    if (function_) {
        function_();
    } else if (functionN_) {
        functionN_(target_);
    }
}

Show* Show::create() {
    return made(new Show());
}
void Show::update(float /*t*/) {
    target_->setVisible(true);
}
Hide* Hide::create() {
    return made(new Hide());
}
void Hide::update(float /*t*/) {
    target_->setVisible(false);
}
RemoveSelf* RemoveSelf::create() {
    return made(new RemoveSelf());
}
// Taking the node out can end the actions running on it, including the container that holds this
// one. That makes it a typical case for the target_ tests in the containers' update().
void RemoveSelf::update(float /*t*/) {
    target_->removeFromParentAndCleanup(true);
}

Place* Place::create(const Vec2& position) {
    auto* action = new Place();
    action->position_ = position;
    return made(action);
}
void Place::update(float /*t*/) {
    target_->setPosition(position_);
}

// ---- moves

DelayTime* DelayTime::create(float duration) {
    // Has no update() of its own: the inherited one does nothing, so the action only takes up
    // time, mostly useful between the parts of a Sequence.
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    return made(action);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = new MoveBy();
    action->initWithDuration(duration);
    action->delta_ = delta;
    return made(action);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    // Moves made by others meanwhile (another action, the game) are kept: they shift the start.
    const Vec2 current = target_->getPosition();
    // Example: start 0, delta 100, and the node was put at 50 for t = 0.5. If something else then
    // pushes it to 60, start_ becomes 10, and t = 0.6 gives 70 instead of 60.
    start_ += current - previous_;
    const Vec2 next = start_ + delta_ * t;
    target_->setPosition(next);
    // Remembers what this action itself wrote. Otherwise its own move would look like a foreign
    // one on the next update and be added twice.
    previous_ = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new MoveTo();
    action->initWithDuration(duration);
    action->end_ = position;
    return made(action);
}

// The distance is worked out at start, not at creation, since the node may have moved in between.
// MoveBy::update() does the rest, so a foreign move during the run shifts the final position away
// from end_ by the same amount.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    auto* action = new BezierBy();
    action->initWithDuration(duration);
    action->config_ = config;
    return made(action);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

namespace {
// One coordinate of a cubic Bezier curve. The four weights add up to 1; t = 0 gives `a` and t = 1
// gives `d`. With a = 0, b = 0, c = 100, d = 100 and t = 0.5 the result is 37.5 + 12.5 = 50.
float cubic(float a, float b, float c, float d, float t) {
    const float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

// The curve starts at 0 because its points are offsets from start_. Foreign moves are carried over
// in the same way as in MoveBy.
void BezierBy::update(float t) {
    const Vec2 current = target_->getPosition();
    start_ += current - previous_;
    const Vec2 offset{
        cubic(0, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x, t),
        cubic(0, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y, t)};
    const Vec2 next = start_ + offset;
    target_->setPosition(next);
    previous_ = next;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* action = new BezierTo();
    action->initWithDuration(duration);
    action->absolute_ = config;
    return made(action);
}

// Converts the absolute points into the offsets BezierBy works with. absolute_ itself stays
// unchanged, so a restart from another place, or a clone, still reaches the same points. The
// initializer follows the field order of BezierConfig: end point first, then the control points.
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    const Vec2 p = target->getPosition();
    config_ = {absolute_.endPosition - p, absolute_.controlPoint1 - p, absolute_.controlPoint2 - p};
}

// ---- scale, rotate

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo();
    action->initWithDuration(duration);
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return made(action);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

// Writes a value computed from the start alone, so scale changes made by others during the run are
// overwritten, unlike with the moves.
void ScaleTo::update(float t) {
    target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleBy();
    action->initWithDuration(duration);
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return made(action);
}

// Here endX_ and endY_ are factors, not final scales. A node at scale 2 with factor 1.5 gets a
// delta of 3 - 2 = 1 and ends at 3; a scale of 0 stays 0. The inherited update() applies the
// deltas.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* action = new RotateTo();
    action->initWithDuration(duration);
    action->end_ = degrees;
    return made(action);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The shorter way round.
    start_ = std::fmod(target->getRotation(), 360.0f);
    // Example: from 350 to 10 the difference is -340, which becomes 20, so the node turns on to
    // 370, the same direction as 10. From 10 to 350 it becomes -20 and the node ends at -10.
    delta_ = end_ - start_;
    if (delta_ > 180) {
        delta_ -= 360;
    }
    if (delta_ < -180) {
        delta_ += 360;
    }
}

void RotateTo::update(float t) {
    target_->setRotation(start_ + delta_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->delta_ = degrees;
    return made(action);
}

// Both skew angles are kept apart and advanced by the same amount, so a node whose two angles
// differ keeps that difference while it turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getRotationSkewX();
    startY_ = target->getRotationSkewY();
}

void RotateBy::update(float t) {
    target_->setRotationSkewX(startX_ + delta_ * t);
    target_->setRotationSkewY(startY_ + delta_ * t);
}

// ---- fades and tints

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithDuration(duration);
    action->to_ = opacity;
    return made(action);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    target_->setOpacity(lerpByte(from_, to_, t));
}

// Only the final opacity is fixed. FadeTo reads the start from the node, so a node that is already
// opaque shows no change; set its opacity to 0 first for a visible fade.
FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    action->initWithDuration(duration);
    action->to_ = 255;
    return made(action);
}

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->initWithDuration(duration);
    action->to_ = 0;
    return made(action);
}

TintTo* TintTo::create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto* action = new TintTo();
    action->initWithDuration(duration);
    action->to_ = {r, g, b};
    return made(action);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    target_->setColor(
        {lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}

TintBy* TintBy::create(float duration, int dr, int dg, int db) {
    auto* action = new TintBy();
    action->initWithDuration(duration);
    action->dr_ = dr;
    action->dg_ = dg;
    action->db_ = db;
    return made(action);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

// The deltas are signed and may lead outside the byte range. A channel at 200 with delta 100
// reaches 255 at t = 0.55 and stays there, since each value is computed from from_ and not from
// the clamped one before it.
void TintBy::update(float t) {
    auto channel = [t](std::uint8_t from, int delta) {
        const float v = static_cast<float>(from) + static_cast<float>(delta) * t;
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    target_->setColor({channel(from_.r, dr_), channel(from_.g, dg_), channel(from_.b, db_)});
}

// ---- sequence

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* action = new Sequence();
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        if (a == nullptr) {
            continue;
        }
        a->retain();
        action->actions_.push_back(a);
        total += static_cast<double>(a->getDuration());
        action->ends_.push_back(total);
    }
    action->initWithDuration(static_cast<float>(total));
    return made(action);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_) {
        a->release();
    }
}

// The parts are cloned too, because an action holds the state of its run (target, start values)
// and cannot serve two runs at once. The copies are autoreleased, and create() retains them.
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) {
        copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    }
    return create(copies);
}

// No part is started yet. Each one starts when its turn comes, so it reads the position, scale or
// color that the parts before it left behind.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

// Only the running part needs stopping: earlier ones were stopped when they finished and later
// ones have not started.
void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) {
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    Node* target = target_;
    // At the end the exact double sum is used, since duration_ is that sum rounded to float and
    // could fall short of the last entry.
    const double now = t >= 1 ? ends_.empty() ? 0 : ends_.back()
                              : static_cast<double>(t) * static_cast<double>(duration_);
    // One call may finish several parts. With ends 1, 1 and 3, t = 0.5 gives now = 1.5: the first
    // part gets update(1), the instant second one runs, and the third gets (1.5 - 1) / 2 = 0.25.
    while (current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        const double start = current_ == 0 ? 0 : ends_[current_ - 1];
        if (!currentStarted_) {
            a->startWithTarget(target);
            currentStarted_ = true;
        }
        const double end = ends_[current_];
        if (now + kTimeEpsilon >= end) {
            a->update(1);
            a->stop();
            ++current_;
            currentStarted_ = false;
            if (target_ == nullptr) {
                return;  // a step stopped the whole sequence (for example by stopping all)
            }
            continue;
        }
        const double length = end - start;
        a->update(length > 0 ? static_cast<float>((now - start) / length) : 1.0f);
        break;
    }
}

// ---- spawn

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* action = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (a == nullptr) {
            continue;
        }
        a->retain();
        action->actions_.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    action->initWithDuration(longest);
    return made(action);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : actions_) {
        a->release();
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) {
        copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    }
    return create(copies);
}

// All parts start together and read the same starting state. finished_ gets its size here, so this
// has to run before update() or stop().
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (FiniteTimeAction* a : actions_) {
        a->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) {
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

// Shorter parts get their update(1) and stop() once and are then left alone. For parts of 1 and 4
// seconds, t = 0.5 means now = 2: the first is finished, the second gets 0.5. The loop ends early
// if a part stopped the group.
void Spawn::update(float t) {
    const double now = static_cast<double>(t) * static_cast<double>(duration_);
    for (std::size_t i = 0; i < actions_.size() && target_ != nullptr; ++i) {
        if (finished_[i]) {
            continue;
        }
        FiniteTimeAction* a = actions_[i];
        const auto d = static_cast<double>(a->getDuration());
        if (t >= 1 || now + kTimeEpsilon >= d) {
            a->update(1);
            a->stop();
            finished_[i] = true;
        } else {
            a->update(static_cast<float>(now / d));
        }
    }
}

// ---- repeats

Repeat* Repeat::create(FiniteTimeAction* inner, unsigned times) {
    auto* action = new Repeat();
    inner->retain();
    action->inner_ = inner;
    action->times_ = std::max(1u, times);
    action->initWithDuration(inner->getDuration() * static_cast<float>(action->times_));
    return made(action);
}

Repeat::~Repeat() {
    inner_->release();
}

Repeat* Repeat::clone() const {
    return create(static_cast<FiniteTimeAction*>(inner_->clone()), times_);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (completed_ < times_) {
        inner_->stop();
    }
    ActionInterval::stop();
}

// With an inner duration of 2 and 3 rounds, t = 0.75 gives now = 4.5: two rounds are completed and
// the third gets (4.5 - 4) / 2 = 0.25. Restarting the inner action makes it read its starting
// values afresh, so a MoveBy of 10 moves the node 30 in total. Rounds of no duration all run in a
// single call.
void Repeat::update(float t) {
    const double d = static_cast<double>(inner_->getDuration());
    const double now = static_cast<double>(t) * static_cast<double>(duration_);
    Node* target = target_;
    while (completed_ < times_ && target_ != nullptr) {
        const double end = d * static_cast<double>(completed_ + 1);
        if (t >= 1 || now + kTimeEpsilon >= end) {
            inner_->update(1);
            inner_->stop();
            ++completed_;
            if (completed_ < times_) {
                inner_->startWithTarget(target);
            }
            continue;
        }
        inner_->update(d > 0 ? static_cast<float>((now - (end - d)) / d) : 1.0f);
        break;
    }
}

RepeatForever* RepeatForever::create(ActionInterval* inner) {
    auto* action = new RepeatForever();
    inner->retain();
    action->inner_ = inner;
    return made(action);
}

RepeatForever::~RepeatForever() {
    inner_->release();
}

RepeatForever* RepeatForever::clone() const {
    return create(static_cast<ActionInterval*>(inner_->clone()));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// The inner step may stop this loop, for example through a callback; target_ is then null and no
// new round begins.
void RepeatForever::step(float dt) {
    Node* target = target_;
    inner_->step(dt);
    // Time left over past the end of a round starts the next round, so loops never drift.
    // A round of no duration is run once per frame.
    if (target_ != nullptr && inner_->isDone()) {
        // A round of 1 second that has reached 1.25 starts the next at 0.25. If the surplus is
        // longer than a round, it stays in the inner elapsed time and is worked off by one round
        // per call.
        const double over =
            static_cast<double>(inner_->getElapsed()) - static_cast<double>(inner_->getDuration());
        inner_->stop();
        inner_->startWithTarget(target);
        if (inner_->getDuration() > 0 && over > kTimeEpsilon) {
            inner_->step(static_cast<float>(over));
        }
    }
}

// ---- paced

Paced* Paced::create(Action* inner) {
    // A null inner action gives null instead of an action, so the caller has to check the result
    // when its input may be null.
    if (inner == nullptr) {
        return nullptr;
    }
    auto* action = new Paced();
    inner->retain();
    action->inner_ = inner;
    return made(action);
}

Paced::~Paced() {
    if (inner_ != nullptr) {
        inner_->release();
    }
}

Paced* Paced::clone() const {
    return create(inner_->clone());
}

void Paced::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    pending_ = 0;
    inner_->startWithTarget(target);
}

void Paced::stop() {
    inner_->stop();
    Action::stop();
}

// The inner action moves only on paced frames, so the end may be noticed some frames after its
// time has run out.
bool Paced::isDone() const {
    return inner_->isDone();
}

// Example: with frames of 1/60 second and every second one paced, the inner action gets 1/30 on
// each paced frame, so its speed is unchanged.
void Paced::step(float dt) {
    pending_ += static_cast<double>(dt);
    if (!Director::getInstance()->isPacedFrame()) {
        return;
    }
    const auto seconds = static_cast<float>(pending_);
    pending_ = 0;
    inner_->step(seconds);
}

// ---- progress

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* action = new ProgressTo();
    action->initWithDuration(duration);
    action->to_ = percent;
    return made(action);
}

// Any other kind of node is accepted but left alone: from_ is then 0 and update() does nothing.
void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    from_ = timer != nullptr ? timer->getPercentage() : 0;
}

void ProgressTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) {
        timer->setPercentage(from_ + (to_ - from_) * t);
    }
}

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    auto* action = new ProgressFromTo();
    action->initWithDuration(duration);
    action->from_ = from;
    action->to_ = to;
    return made(action);
}

// from_ is given by the caller, so nothing is read at start. The first update sets the timer near
// from_, whatever it showed before.
void ProgressFromTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) {
        timer->setPercentage(from_ + (to_ - from_) * t);
    }
}

}  // namespace engine
