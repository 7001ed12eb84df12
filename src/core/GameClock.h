#pragma once

#include <functional>

// The game's wall clock: whole seconds since the epoch. Every model that measures real time
// (offline progress, daily counters) asks gameNow(), so a test can fix the time.
long long gameNow();

// Replaces the clock; an empty function restores the system clock.
void setGameClock(std::function<long long()> clock);
