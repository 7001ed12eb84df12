// The economy's part of a run's summary: how long the player waited for a level-up, and whether
// the coins and diamonds banked have a use (set against what was spent and earned lately).

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "Simulation.h"

namespace sim {

namespace {

// Rounds to the given number of decimals; the text is cut off at 47 characters, the size of the
// buffer less its closing zero.
std::string fixed(double value, int decimals) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Row totals run from the start of the simulation, so a recent window is the difference between
// two rows. Diamonds from the store are left out.
int freeDiamondsEarned(const HourRow& row) {
    int total = 0;
    for (const auto& [source, count] : row.earned) {
        total += source != "purchase" ? count : 0;
    }
    return total;
}

}  // namespace

std::string economySummary(const Options& options, const Result& result) {
    const Pacing& p = result.pacing;
    std::ostringstream out;
    out << "\n## Economy\n\n| figure | value |\n|---|---|\n";
    // Waits between level-ups, the one still open at the end (or at day 90) included.
    const double end = static_cast<double>(result.simulatedSeconds) / 86400.0;
    // Walks the levels in rising order and can stop at the first day past `until`, because a
    // higher level is recorded no earlier than a lower one. With level-ups on days 0, 2 and 5 and
    // a run ending on day 30 below the top level, the closed waits are 2 and 3 days, the open one
    // is 25, and 25 is returned.
    const auto longestWait = [&](double until) {
        double longest = 0;
        double previous = 0;
        for (const auto& [level, day] : p.levelDays) {
            if (day > until) {
                break;
            }
            longest = std::max(longest, day - previous);
            previous = day;
        }
        // At the top level no further level-up can come, so the open wait is dropped, unless the
        // top was reached after `until`.
        const bool topped = p.topLevel >= p.lastLevel && p.lastLevel > 0;
        if (!topped || p.topLevelDay > until) {
            longest = std::max(longest, std::min(until, end) - previous);
        }
        return longest;
    };
    out << "| longest wait between level-ups (days) | " << fixed(longestWait(end), 2) << " |\n";
    if (options.days >= 90) {
        out << "| longest wait between level-ups before day 90 (days) | "
            << fixed(longestWait(90), 2) << " |\n";
    }
    if (p.shopsAfter30Minutes >= 0) {
        out << "| shops after 30 / 60 minutes of play | " << p.shopsAfter30Minutes << " / "
            << p.shopsAfter60Minutes << " |\n";
    }
    // The median is 0 when no quick-build price was met, which would divide by zero below.
    if (p.quickBuildPrice > 0) {
        out << "| quick builds of the median price bought by a day's free diamonds | "
            << fixed(p.freeDiamondsPerDay / p.quickBuildPrice, 1) << " |\n";
    }
    // Banked against recent use, at the days the targets name and at the end.
    out << "\n| day | coins banked | coins spent, last 3 days | banked in days of spending | "
           "diamonds banked | free diamonds, last 10 days | banked in days of income | "
           "residents |\n|---|---|---|---|---|---|---|---|\n";
    std::vector<int> days;
    // Days from the run's length on are skipped and the length itself is added afterwards, so a
    // 30-day run lists 1, 3, 7, 14 and 30 without a repeat.
    for (int day : {1, 3, 7, 14, 30, 60, 90, 120, 150, 180}) {
        if (day < options.days) {
            days.push_back(day);
        }
    }
    days.push_back(options.days);
    for (int day : days) {
        // A row's index is its hour, as rows are recorded without gaps; days before the start fall
        // back to row 0. A run cut short by a dead end has no rows for later days, and those are
        // skipped.
        const auto at = [&](int d) -> const HourRow* {
            const std::size_t hour = static_cast<std::size_t>(std::max(0, d) * 24);
            return hour < result.rows.size() ? &result.rows[hour] : nullptr;
        };
        const HourRow* now = at(day);
        if (now == nullptr) {
            continue;
        }
        const HourRow* three = at(day - 3);
        const HourRow* ten = at(day - 10);
        const long long spent = now->coinsSpent - (three != nullptr ? three->coinsSpent : 0);
        const int free = freeDiamondsEarned(*now) - (ten != nullptr ? freeDiamondsEarned(*ten) : 0);
        // Early days have a shorter window: on day 1 the spending covers one day, not three. On
        // day 7, 5000 coins banked against 3000 spent in the window is 1000 a day, hence 5.0 days.
        const double spendDays = std::min(3, day);
        const double incomeDays = std::min(10, day);
        out << "| " << day << " | " << now->coins << " | " << spent << " | "
            << (spent > 0 ? fixed(now->coins / (spent / spendDays), 1) : "no spending") << " | "
            << now->diamonds << " | " << free << " | "
            << (free > 0 ? fixed(now->diamonds / (free / incomeDays), 1) : "no income") << " | "
            << now->residents << " |\n";
    }
    return out.str();
}

}  // namespace sim
