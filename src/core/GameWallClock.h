#pragma once

#include <optional>

// The wall clock of a reproducible run: it starts at a given epoch and moves on with game time
// (the director's stepped frames), plus the jumps of a script's `background`. Without an epoch
// it follows the system clock, still moved on by the jumps.
class GameWallClock {
  public:
    // Plugs the clock into gameNow(). `epoch` empty: the system clock.
    static void install(std::optional<long long> epoch);
    static void uninstall();
    static void jump(double seconds);
    static long long now();
};
