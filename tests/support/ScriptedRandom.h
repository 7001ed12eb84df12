#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/GameRandom.h"

namespace testsupport {

// Replaces the game's random source for the lifetime of the object: "the next draws are 40, 7,
// 100". Each draw returns the next scripted value and records the range it was asked for. A
// value outside the asked range, or a draw past the end of the script, is a test failure (the
// draw then returns `min`). The system source is back once the object goes away.
class ScriptedRandom {
  public:
    ScriptedRandom(std::initializer_list<unsigned> draws = {}) : draws_(draws) {
        setRandomSource([this](unsigned min, unsigned max) { return next(min, max); });
    }
    ~ScriptedRandom() { setRandomSource(nullptr); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    void push(std::initializer_list<unsigned> draws) { draws_.insert(draws_.end(), draws); }
    std::size_t remaining() const { return draws_.size(); }
    // The (min, max) of every draw so far, in order.
    const std::vector<std::pair<unsigned, unsigned>>& requests() const { return requests_; }

  private:
    unsigned next(unsigned min, unsigned max) {
        requests_.emplace_back(min, max);
        if (draws_.empty()) {
            ADD_FAILURE() << "random draw in [" << min << ", " << max << "] past the script";
            return min;
        }
        const unsigned value = draws_.front();
        draws_.pop_front();
        if (value < min || value > max) {
            ADD_FAILURE() << "scripted draw " << value << " outside [" << min << ", " << max << "]";
            return min;
        }
        return value;
    }

    std::deque<unsigned> draws_;
    std::vector<std::pair<unsigned, unsigned>> requests_;
};

}  // namespace testsupport
