/*
 * Passes draws to one replaceable source, or while none is set to a generator seeded anew per
 * call.
 */
#include "core/GameRandom.h"

#include <chrono>
#include <random>
#include <utility>

#include "engine/base/Log.h"

namespace {

RandomSource& currentSource() {
    static RandomSource source;
    return source;
}

}  // namespace

void setRandomSource(RandomSource source) {
    currentSource() = std::move(source);
}

unsigned gameRandom(unsigned min, unsigned max) {
    const auto& source = currentSource();
    return source ? source(min, max) : systemRandomNumber(min, max);
}

unsigned systemRandomNumber(unsigned min, unsigned max) {
    std::mt19937::result_type seed = 0;
    try {
        std::random_device device;
        seed = device();
    } catch (const std::exception& error) {
        // No random device on this platform: the clock's low bits still differ run to run.
        engine::log("Random device unavailable (%s); seeding from the clock", error.what());
        seed = static_cast<std::mt19937::result_type>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
    std::mt19937 generator(seed);
    // For 1 to 6 the range is 6, the bucket 715827882 and the limit 4294967292, so the top four
    // raw values are drawn again.
    return bucketDraw(generator, min, max);
}
