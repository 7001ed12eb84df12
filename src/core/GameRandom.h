#pragma once

#include <cstdint>
#include <functional>

// The source behind Utils::getRandomNumber: a uniform unsigned integer in [min, max], both
// bounds included.
using RandomSource = std::function<unsigned(unsigned min, unsigned max)>;

// Replaces the source; an empty function restores systemRandomNumber.
void setRandomSource(RandomSource source);

// A draw from the current source.
unsigned gameRandom(unsigned min, unsigned max);

// The default source: a fresh MT19937 seeded from the system's random device on every call.
unsigned systemRandomNumber(unsigned min, unsigned max);

// Maps raw 32-bit draws onto [min, max] without bias: the 32-bit span is cut into `range`
// equal buckets and draws past the last whole bucket are thrown back. A range that wraps to 0
// (the full 32-bit span) takes one raw draw as it is.
template <class Generator>
unsigned bucketDraw(Generator& next, unsigned min, unsigned max) {
    const std::uint32_t range = static_cast<std::uint32_t>(max - min + 1u);
    if (range == 0) {
        return min + static_cast<std::uint32_t>(next());
    }
    const std::uint32_t bucket = 0xFFFFFFFFu / range;
    const std::uint32_t limit = bucket * range;
    std::uint32_t value = 0;
    do {
        value = static_cast<std::uint32_t>(next());
    } while (value >= limit);
    return min + value / bucket;
}
