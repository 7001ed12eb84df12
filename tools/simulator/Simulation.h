#pragma once

// The balance simulator: plays the real game library headless on a virtual clock, with a bot
// that taps what a player of a given habit would tap, and records the curves of the run.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

inline constexpr long long kDay = 86400;
inline constexpr long long kHour = 3600;

// How often and how long the player plays.
enum class Profile { Engaged, Casual, Idle, Continuous };
// What the player taps.
enum class Strategy { Greedy, Random, Payer, Person };

std::optional<Profile> profileNamed(const std::string& name);
std::optional<Strategy> strategyNamed(const std::string& name);
const char* nameOf(Profile profile);
const char* nameOf(Strategy strategy);

// One play session: its start, in seconds from the start of the run, and its length.
struct Session {
    long long start = 0;
    long long length = 0;
};
// The sessions of `days` days of a profile, in order. Continuous is one session of the whole run.
std::vector<Session> sessionsOf(Profile profile, int days);

struct Options {
    int days = 30;
    Profile profile = Profile::Engaged;
    Strategy strategy = Strategy::Greedy;
    std::uint64_t seed = 1;
    std::string from;        // a save file to start from; empty: the new player's state
    std::string contentDir;  // the content tree (configures/, layouts/)
    // A greedy or person look at a tower that has not changed since a look that tapped nothing
    // is skipped (it would tap nothing again); false looks every time, for the check that the
    // skipping changes nothing.
    bool skipUnchangedLooks = true;
};

// The diamond sources the curves tell apart.
extern const std::vector<std::string> kEarnSources;
extern const std::vector<std::string> kSpendSources;

// The player's holdings at the top of one simulated hour.
struct HourRow {
    int hour = 0;
    int coins = 0;
    int diamonds = 0;
    int letters = 0;
    int buildingLevel = 0;
    int floors = 0;
    int activatedFactories = 0;
    int residents = 0;
    int ordersSent = 0;
    int goodsMade = 0;
    int bagUsed = 0;
    int bagSize = 0;
    std::map<std::string, int> earned;  // by source, since the start
    std::map<std::string, int> spent;   // by source, since the start
    long long coinsEarned = 0;          // since the start
    long long coinsSpent = 0;           // since the start
};

// What the bot met along the way, for the pacing figures.
struct Event {
    long long at = 0;    // seconds from the start of the run
    long long play = 0;  // seconds of play before it
    std::string kind;    // "reward", "floor", "level"
    int value = 0;
};

struct DeadEnd {
    long long at = -1;  // seconds from the start of the run; -1 when the run went through
    std::string reason;
    std::string state;
};

// The pacing figures a run yields; -1 where the run did not get that far.
struct Pacing {
    long long tutorialEnd = -1;      // seconds of play
    long long firstReward = -1;      // seconds of play after the tutorial's end
    long long longestEarlyGap = -1;  // longest wait between rewards in the first 10 minutes of play
    int earlySessions = 0;           // sessions in the first three days
    int earlySessionsWithFloor = 0;  // of those, sessions with a floor decorated, opened or added
    int topLevel = 0;                // the building level reached
    int lastLevel = 0;               // the level the tables end at
    double topLevelDay = -1;         // when the top level was reached, in days
    double freeDiamondsPerDay = 0;   // diamonds earned in play (no purchases), per day
    int quickBuildPrice = 0;         // median diamond price of finishing a decoration at once
    int finishNowPrice = 0;          // median diamond price of finishing a job at once
    int slotPrice = 0;               // the price of a factory's first bought waiting place
    std::map<int, double> levelDays;  // building level -> day it was reached
    int shopsAfter30Minutes = -1;     // activated shops after 30 and 60 minutes of play
    int shopsAfter60Minutes = -1;
};

struct Result {
    std::vector<HourRow> rows;
    std::vector<Event> events;
    DeadEnd deadEnd;
    Pacing pacing;
    long long simulatedSeconds = 0;
    long long playedSeconds = 0;
    int sessions = 0;
    int actions = 0;
    std::string finalState;  // the tower at the end of the last session
};

// Runs one simulation. Fails (the message in `error`) only when the game cannot be set up.
bool run(const Options& options, Result& result, std::string& error);

// Loads the configuration tables alone, the way run() does: the floor every run pays.
bool loadTablesOnly(const std::string& contentDir, std::string& error);

// The flow check of the content: a week of the engaged greedy player on three seeds. One line
// per run that met a dead end (or could not run); empty when the game flows.
std::vector<std::string> checkFlow(const std::string& contentDir);

std::string toCsv(const Result& result);
// "day N, hh:mm into it" for seconds from the start of a run.
std::string dayAndTime(long long seconds);
std::string toSummary(const Options& options, const Result& result);
// The economy's part of the summary: waits between level-ups, coins and diamonds banked against
// what is spent and earned, residents by day (Economy.cpp).
std::string economySummary(const Options& options, const Result& result);

}  // namespace sim
