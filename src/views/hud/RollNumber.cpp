/*
 * Plays a number count as a timed action. The start shows the first value, updates show the value
 * for progress t, and both write to the target through show().
 */
#include "views/hud/RollNumber.h"

#include <cmath>

#include "core/Utils.h"
#include "engine/ui/TextBMFont.h"

RollNumber* RollNumber::createRollNumber(float duration, int from, int delta) {
    auto* action = new RollNumber();
    action->initWithDuration(duration);
    action->from_ = from;
    // The end is stored as an absolute value, so clone() hands back the difference: 100 with delta
    // 50 stores 150 and clones with 50.
    action->to_ = from + delta;
    action->autorelease();
    return action;
}

RollNumber* RollNumber::clone() const {
    return createRollNumber(duration_, from_, to_ - from_);
}

std::string RollNumber::textAt(int from, int to, float t) {
    const float value = static_cast<float>(from) + static_cast<float>(to - from) * t;
    // The fraction is cut toward zero: 0 to 10 at t 0.75 gives 7.5, shown as 7.
    return Utils::currencySplit(static_cast<long long>(std::trunc(value)));
}

void RollNumber::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    show(Utils::currencySplit(from_));
}

void RollNumber::update(float t) {
    show(textAt(from_, to_, t));
}

void RollNumber::show(const std::string& text) {
    if (auto* widget = dynamic_cast<engine::ui::TextBMFont*>(target_)) {
        widget->setString(text);
    } else if (auto* label = dynamic_cast<engine::LabelBMFont*>(target_)) {
        label->setString(text);
    }
}
