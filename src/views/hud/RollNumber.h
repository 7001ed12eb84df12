#pragma once

#include <string>

#include "engine/actions/Action.h"

// Counts a bitmap-font label from one value to another, showing each step with the thousands
// grouped. Any other target is left untouched.
class RollNumber : public engine::ActionInterval {
  public:
    static RollNumber* createRollNumber(float duration, int from, int delta);
    RollNumber* clone() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

    int getFrom() const { return from_; }
    int getTo() const { return to_; }
    // The text shown at progress t.
    static std::string textAt(int from, int to, float t);

  private:
    RollNumber() = default;
    void show(const std::string& text);
    int from_ = 0;
    int to_ = 0;
};
