// The profiles and strategies by name, and the play sessions of a profile.

#include <optional>
#include <string>
#include <vector>

#include "Simulation.h"

namespace sim {

// Compares with nameOf, so the spelling lives in one place, but a new profile must also join this
// list to be found. An unknown name gives nullopt.
std::optional<Profile> profileNamed(const std::string& name) {
    for (Profile p : {Profile::Engaged, Profile::Casual, Profile::Idle, Profile::Continuous}) {
        if (name == nameOf(p)) {
            return p;
        }
    }
    return std::nullopt;
}

std::optional<Strategy> strategyNamed(const std::string& name) {
    for (Strategy s : {Strategy::Greedy, Strategy::Random, Strategy::Payer, Strategy::Person}) {
        if (name == nameOf(s)) {
            return s;
        }
    }
    return std::nullopt;
}

// The switch has no default; a value outside the enumeration falls through to the empty name.
const char* nameOf(Profile profile) {
    switch (profile) {
        case Profile::Engaged:
            return "engaged";
        case Profile::Casual:
            return "casual";
        case Profile::Idle:
            return "idle";
        case Profile::Continuous:
            return "continuous";
    }
    return "";
}

const char* nameOf(Strategy strategy) {
    switch (strategy) {
        case Strategy::Greedy:
            return "greedy";
        case Strategy::Random:
            return "random";
        case Strategy::Payer:
            return "payer";
        case Strategy::Person:
            return "person";
    }
    return "";
}

// Sessions come out in rising order and do not overlap, which the runner needs because it sets its
// clock to each start in turn. Zero or negative days give no sessions.
std::vector<Session> sessionsOf(Profile profile, int days) {
    std::vector<Session> sessions;
    if (days <= 0) {
        return sessions;
    }
    if (profile == Profile::Continuous) {
        sessions.push_back({0, static_cast<long long>(days) * kDay});
        return sessions;
    }
    // Sessions spread over the sixteen waking hours from the start of each day.
    std::vector<long long> offsets;
    // Offsets are hours into the day, the length is in seconds: engaged play is eight sessions of
    // five minutes, 40 minutes a day.
    long long length = 0;
    switch (profile) {
        case Profile::Engaged:
            offsets = {0, 2, 4, 6, 8, 10, 12, 14};
            length = 5 * 60;
            break;
        case Profile::Casual:
            offsets = {0, 11};
            length = 3 * 60;
            break;
        default:
            offsets = {0};
            length = 60;
            break;
    }
    for (int day = 0; day < days; ++day) {
        for (long long hour : offsets) {
            // The second casual session of day 2 starts at 172800 + 39600 = 212400 seconds.
            sessions.push_back({day * kDay + hour * kHour, length});
        }
    }
    return sessions;
}

}  // namespace sim
