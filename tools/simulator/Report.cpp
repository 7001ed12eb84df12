// What a run yields: the hourly CSV and the Markdown summary.

#include <cstdio>
#include <sstream>
#include <string>

#include "Simulation.h"
#include "configures/Configures.h"

namespace sim {

namespace {

// The fixed format keeps day and hour figures equally precise in the CSV and the summary.
std::string twoDecimals(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

}  // namespace

// Days count from zero and leftover seconds are dropped: 93784 seconds is one day, two hours,
// three minutes and four seconds, and gives "day 1, 02:03 into it".
std::string dayAndTime(long long seconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "day %lld, %02lld:%02lld into it", seconds / kDay,
                  seconds % kDay / kHour, seconds % kHour / 60);
    return buffer;
}

// The header and the row loop list the columns separately, so a column added to one has to be
// added at the same place in the other. Values go out unquoted, which works while source names
// hold no comma.
std::string toCsv(const Result& result) {
    std::ostringstream out;
    out << "hour,day,coins,diamonds,letters,building_level,floors,activated_factories,residents,"
           "orders_sent,goods_made,bag_used,bag_size,diamonds_earned,diamonds_spent,coins_earned,"
           "coins_spent";
    for (const std::string& source : kEarnSources) {
        out << ",earned_" << source;
    }
    for (const std::string& source : kSpendSources) {
        out << ",spent_" << source;
    }
    out << "\n";
    for (const HourRow& row : result.rows) {
        // These totals take in every source of the row, purchases included, unlike the
        // free-diamond figures of the summary. They are running totals since the start, not the
        // hour's own change.
        int earned = 0;
        int spent = 0;
        for (const auto& [source, count] : row.earned) {
            earned += count;
        }
        for (const auto& [source, count] : row.spent) {
            spent += count;
        }
        // The day column is a fraction: hour 36 becomes 1.50.
        out << row.hour << "," << twoDecimals(row.hour / 24.0) << "," << row.coins << ","
            << row.diamonds << "," << row.letters << "," << row.buildingLevel << "," << row.floors
            << "," << row.activatedFactories << "," << row.residents << "," << row.ordersSent << ","
            << row.goodsMade << "," << row.bagUsed << "," << row.bagSize << "," << earned << ","
            << spent << "," << row.coinsEarned << "," << row.coinsSpent;
        // Goes by the source list rather than the row's map, whose own order could differ from the
        // header's; a source absent from the map still fills its column with 0.
        for (const std::string& source : kEarnSources) {
            auto found = row.earned.find(source);
            out << "," << (found != row.earned.end() ? found->second : 0);
        }
        for (const std::string& source : kSpendSources) {
            auto found = row.spent.find(source);
            out << "," << (found != row.spent.end() ? found->second : 0);
        }
        out << "\n";
    }
    return out.str();
}

// Builds the Markdown from the top down, with the economy part set between the pacing table and
// the building levels. It reads finished figures and changes nothing in the result.
std::string toSummary(const Options& options, const Result& result) {
    const Pacing& p = result.pacing;
    std::ostringstream out;
    out << "# Simulated run: " << nameOf(options.profile) << ", " << nameOf(options.strategy)
        << ", seed " << options.seed << "\n\n";
    out << "- days: " << options.days << (options.from.empty() ? ", from a new player" : "")
        << "\n";
    out << "- sessions: " << result.sessions << ", played "
        << twoDecimals(result.playedSeconds / 3600.0) << " h, bot actions " << result.actions
        << "\n";
    // A negative time means that no dead end was found; 0 would be a real moment, the very start.
    if (result.deadEnd.at >= 0) {
        out << "- **dead end** at " << dayAndTime(result.deadEnd.at) << ": "
            << result.deadEnd.reason << "\n  - state: " << result.deadEnd.state << "\n";
    } else {
        out << "- no dead end\n";
    }
    // back() on an empty list is undefined, so the closing figures depend on at least one recorded
    // hour. After a dead end they are those of the last full hour, while the state line shows the
    // moment itself.
    if (!result.rows.empty()) {
        const HourRow& last = result.rows.back();
        out << "- at the end: coins " << last.coins << ", diamonds " << last.diamonds
            << ", letters " << last.letters << ", building level " << last.buildingLevel << " of "
            << p.lastLevel << ", floors " << last.floors << ", factories "
            << last.activatedFactories << ", residents " << last.residents << ", orders sent "
            << last.ordersSent << ", goods made " << last.goodsMade << "\n";
    }
    out << "- last session's end: " << result.finalState << "\n";
    out << "\n## Pacing\n\n| figure | value |\n|---|---|\n";
    out << "| tutorial ends after (s of play) | " << p.tutorialEnd << " |\n";
    // Counted from the tutorial's end, not from the start of play.
    out << "| first reward after the tutorial (s of play) | " << p.firstReward << " |\n";
    out << "| longest wait between rewards, first 10 min of play (s) | " << p.longestEarlyGap
        << " |\n";
    // A session belongs here when it starts before day 3, and counts once however many floors it
    // brought.
    out << "| sessions of days 0-2 with a new floor (decorated, opened or added) | "
        << p.earlySessionsWithFloor << " of " << p.earlySessions << " |\n";
    out << "| building level reached | " << p.topLevel << " of " << p.lastLevel << " (day "
        << twoDecimals(p.topLevelDay) << ") |\n";
    // Bought diamonds are left out of this rate.
    out << "| free diamonds per day | " << twoDecimals(p.freeDiamondsPerDay) << " |\n";
    // 0 here and in the next row means that the bot met no such price, not that the hurry was
    // free.
    out << "| median quick-build price (diamonds) | " << p.quickBuildPrice << " |\n";
    out << "| median finish-now price of a job (diamonds) | " << p.finishNowPrice << " |\n";
    out << "| first extra factory place (diamonds) | " << p.slotPrice << " |\n";
    out << economySummary(options, result);
    out << "\n## Building levels\n\n| level | day |\n|---|---|\n";
    for (const auto& [level, day] : p.levelDays) {
        out << "| " << level << " | " << twoDecimals(day) << " |\n";
    }
    // The last row holds running totals, so it alone gives the sums of the run up to that hour.
    if (!result.rows.empty()) {
        const HourRow& last = result.rows.back();
        out << "\n## Diamonds by source\n\n| source | earned | spent |\n|---|---|---|\n";
        for (const std::string& source : kEarnSources) {
            auto found = last.earned.find(source);
            out << "| " << source << " | " << (found != last.earned.end() ? found->second : 0)
                << " | |\n";
        }
        // The earned cell stays blank here as the spent cell does above, so "other", which is in
        // both lists, appears as two lines.
        for (const std::string& source : kSpendSources) {
            auto found = last.spent.find(source);
            out << "| " << source << " | | " << (found != last.spent.end() ? found->second : 0)
                << " |\n";
        }
    }
    return out.str();
}

}  // namespace sim
