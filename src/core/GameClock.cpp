/*
 * Tells the time from a replaceable source held in one function-local static, and from the system
 * clock while that source is empty.
 */
#include "core/GameClock.h"

#include <chrono>
#include <utility>

namespace {

std::function<long long()>& clockSource() {
    static std::function<long long()> source;
    return source;
}

}  // namespace

long long gameNow() {
    const auto& source = clockSource();
    if (source) {
        return source();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void setGameClock(std::function<long long()> clock) {
    clockSource() = std::move(clock);
}
