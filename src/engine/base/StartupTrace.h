#pragma once

namespace engine::startup {

// Where the start-up time goes: when enabled (the game's --log-startup flag), each step logs
// one line with the seconds since the process started and since the step before. Off, a step
// costs a test of one flag.
void enable(bool on);
bool isEnabled();
void step(const char* what);

}  // namespace engine::startup
