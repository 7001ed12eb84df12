/*
 * Plays whole simulated runs in process and checks what they leave behind: the hourly rows, the
 * pacing figures, the dead end, and the CSV and summary text. Most tests take the same path:
 * options() fills in the settings, play() runs them, and the test reads the returned result. The
 * session test alone plays nothing and checks the timetable directly. Tests that need another
 * starting save or changed tables first write them into a temporary directory and point the
 * options there. Since the runs use the shipped content, a change of its balance can move the
 * thresholds checked here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Simulation.h"
#include "TempDir.h"
#include "models/Models.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a caller can hand the path to a run right away.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The first line where two texts differ, both versions; empty when they are the same.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a);
    std::istringstream right(b);
    std::string x;
    std::string y;
    for (int line = 1;; ++line) {
        const bool moreLeft = static_cast<bool>(std::getline(left, x));
        const bool moreRight = static_cast<bool>(std::getline(right, y));
        if (!moreLeft && !moreRight) {
            return "";
        }
        // A getline that fails at the end of its text leaves the old line in the string, so x and
        // y may still match when only one text has ended. The flags are therefore compared first,
        // and "(end)" is printed in place of the stale line.
        if (moreLeft != moreRight || x != y) {
            return "line " + std::to_string(line) + ": " + (moreLeft ? x : "(end)") + " | " +
                   (moreRight ? y : "(end)");
        }
    }
}

// The fields not set here keep their defaults: the run starts from the new player's state and
// skips unchanged looks. Tests that need otherwise change the returned copy.
sim::Options options(int days, sim::Profile profile, sim::Strategy strategy, unsigned seed) {
    sim::Options o;
    o.days = days;
    o.profile = profile;
    o.strategy = strategy;
    o.seed = seed;
    o.contentDir = BZ_CONTENT_DIR;
    return o;
}

// EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. After a
// failed run the caller still gets a result, possibly with no rows, so check for rows before
// reading the first or last one.
sim::Result play(const sim::Options& o) {
    sim::Result result;
    std::string error;
    EXPECT_TRUE(sim::run(o, result, error)) << error;
    return result;
}

// A copy of the shipped content whose table `name` is changed by `edit`.
std::string editedContent(testsupport::TempDir& dir, const std::string& name,
                          const std::function<void(rapidjson::Document&)>& edit) {
    namespace fs = std::filesystem;
    // The edit works on a copy, so the shipped tables stay as they are for the other tests. The
    // path literals below are joined by the compiler, which needs BZ_CONTENT_DIR to be a string
    // literal.
    const fs::path root = dir.file("content");
    fs::create_directories(root);
    fs::copy(BZ_CONTENT_DIR "/configures", root / "configures", fs::copy_options::recursive);
    fs::copy(BZ_CONTENT_DIR "/layouts", root / "layouts", fs::copy_options::recursive);
    const std::string path = (root / "configures" / name).string();
    rapidjson::Document table;
    const std::string text = readText(path);
    table.Parse(text.c_str(), text.size());
    edit(table);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    table.Accept(writer);
    writeText(path, buffer.GetString());
    return root.string();
}

TEST(SimulatorSessions, EachProfileKeepsItsHabit) {
    const struct {
        sim::Profile profile;
        std::size_t perDay;
        long long length;
    } cases[] = {
        {sim::Profile::Engaged, 8, 300},
        {sim::Profile::Casual, 2, 180},
        {sim::Profile::Idle, 1, 60},
        {sim::Profile::Continuous, 0, 3 * 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sim::nameOf(c.profile));
        const std::vector<sim::Session> sessions = sim::sessionsOf(c.profile, 3);
        // A perDay of 0 marks the profile that plays one session for the whole run. The others
        // scale with the days: Engaged gives 3 * 8 = 24 sessions of 300 seconds.
        ASSERT_EQ(sessions.size(), c.perDay == 0 ? 1u : 3 * c.perDay);
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            EXPECT_EQ(sessions[i].length, c.length);
            if (i > 0) {
                EXPECT_GE(sessions[i].start, sessions[i - 1].start + sessions[i - 1].length)
                    << "sessions never overlap";
            }
        }
        EXPECT_EQ(sessions.front().start, 0);
    }
}

TEST(Simulator, SameArgumentsGiveTheSameRunByteForByte) {
    // The Random strategy is used so that the seed matters: the same seed must repeat the run, and
    // seed 12 must give another one.
    const sim::Options o = options(2, sim::Profile::Engaged, sim::Strategy::Random, 11);
    const sim::Result a = play(o);
    const sim::Result b = play(o);
    EXPECT_EQ(sim::toCsv(a), sim::toCsv(b));
    EXPECT_EQ(sim::toSummary(o, a), sim::toSummary(o, b));
    sim::Options other = o;
    other.seed = 12;
    EXPECT_NE(sim::toCsv(play(other)), sim::toCsv(a)) << "the seed drives the draws";

    // One row per hour, the first at the start, each as wide as the header.
    const std::string csv = sim::toCsv(a);
    std::istringstream lines(csv);
    std::string header;
    std::getline(lines, header);
    // Commas are counted, not columns, and each row must have as many as the header. A value
    // containing a comma would fail here too.
    const auto columns = std::count(header.begin(), header.end(), ',');
    int rows = 0;
    for (std::string line; std::getline(lines, line); ++rows) {
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), columns) << line;
    }
    // Both ends are counted: hours 0 to 48 of a two-day run make 49 rows.
    EXPECT_EQ(rows, 2 * 24 + 1);
    EXPECT_GT(a.rows.front().coins, 0) << "the first row shows the starting state";
}

// A look at a tower unchanged since a look that tapped nothing is skipped: the run must be the
// one of a player who looks every time, down to the byte (a state the skipping overlooks makes
// the player miss what it would have tapped).
TEST(Simulator, SkippedLooksChangeNothing) {
    const struct {
        sim::Profile profile;
        sim::Strategy strategy;
        int days;
    } cases[] = {
        {sim::Profile::Continuous, sim::Strategy::Greedy, 2},
        {sim::Profile::Continuous, sim::Strategy::Person, 2},
        {sim::Profile::Engaged, sim::Strategy::Person, 4},
        {sim::Profile::Casual, sim::Strategy::Greedy, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(sim::nameOf(c.profile)) + " " + sim::nameOf(c.strategy));
        sim::Options o = options(c.days, c.profile, c.strategy, 5);
        const sim::Result skipping = play(o);
        o.skipUnchangedLooks = false;
        const sim::Result looking = play(o);
        EXPECT_EQ(firstDifference(sim::toCsv(skipping), sim::toCsv(looking)), "");
        // Both summaries are given the same options, so only the results can make them differ.
        EXPECT_EQ(firstDifference(sim::toSummary(o, skipping), sim::toSummary(o, looking)), "");
        EXPECT_EQ(skipping.actions, looking.actions);
    }
}

TEST(Simulator, GreedyPlayerGrowsTheTowerAndMeetsNoDeadEnd) {
    const sim::Result r = play(options(3, sim::Profile::Engaged, sim::Strategy::Greedy, 1));
    EXPECT_LT(r.deadEnd.at, 0) << r.deadEnd.reason << ": " << r.deadEnd.state;
    EXPECT_GE(r.pacing.tutorialEnd, 0);
    ASSERT_FALSE(r.rows.empty());
    EXPECT_GT(r.rows.back().activatedFactories, r.rows.front().activatedFactories);
    EXPECT_GT(r.rows.back().ordersSent, 10);
    // The map is const here, so it is read with at(), which throws on a missing key: a run has to
    // list "purchase" even when nothing was bought.
    EXPECT_EQ(r.rows.back().earned.at("purchase"), 0) << "a free player buys nothing";
}

// The person grows the tower and buys beds once its hall is full; every coin it holds is one
// it earned and did not spend, and the summary sets them against each other.
TEST(Simulator, PersonBuysBedsAndItsCoinsAddUp) {
    const sim::Result person = play(options(4, sim::Profile::Engaged, sim::Strategy::Person, 2));
    EXPECT_LT(person.deadEnd.at, 0) << person.deadEnd.reason << ": " << person.deadEnd.state;
    ASSERT_FALSE(person.rows.empty());
    EXPECT_GT(person.rows.back().activatedFactories, 10);
    EXPECT_GT(person.rows.back().residents, 2) << "the hall starts with two beds";
    EXPECT_GT(person.rows.back().spent.at("beds"), 0);
    const int start = person.rows.front().coins;
    // The totals run from the start, so the sum must hold at every hour, not just at the end. The
    // ASSERT stops at the first hour that breaks it, which is the one to look into.
    for (const sim::HourRow& row : person.rows) {
        ASSERT_EQ(row.coins, start + row.coinsEarned - row.coinsSpent) << "hour " << row.hour;
    }
    EXPECT_GT(person.rows.back().coinsSpent, 0);
    const std::string summary =
        sim::toSummary(options(4, sim::Profile::Engaged, sim::Strategy::Person, 2), person);
    for (const char* line : {"longest wait between level-ups", "coins banked", "residents |"}) {
        EXPECT_NE(summary.find(line), std::string::npos) << line;
    }
}

TEST(Simulator, PayerBuysTheDefaultPackOnceAWeek) {
    const sim::Result r = play(options(8, sim::Profile::Casual, sim::Strategy::Payer, 3));
    ASSERT_FALSE(r.rows.empty());
    const int bought = r.rows.back().earned.at("purchase");
    // Without this check a payer who never buys would pass the comparison below, as 0 equals 2 *
    // 0.
    EXPECT_GT(bought, 0);
    // Row 0 is hour 0, so index 7 * 24 - 1 = 167 is the last row before the second week begins at
    // hour 168. The amounts are running totals, so a second equal pack doubles the first.
    const int afterFirstWeek = r.rows[7 * 24 - 1].earned.at("purchase");
    EXPECT_EQ(bought, 2 * afterFirstWeek) << "one pack in the first week, one in the second";
}

TEST(Simulator, GoesOnFromASave) {
    testsupport::TempDir dir;
    // The new player's state with the tutorial done and a purse to show.
    std::string text = readText(BZ_CONTENT_DIR "/configures/config_default.json");
    rapidjson::Document state;
    state.Parse(text.c_str(), text.size());
    state["user"]["guideFinish"].SetBool(true);
    state["user"]["coin"].SetInt(4321);
    // The new member is stored in the document's own memory, hence its allocator.
    state["user"].AddMember("leftTime", 1800000000, state.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    state.Accept(writer);
    // The run expects a save in its enciphered form, so the JSON goes through encipherSave before
    // it is written.
    writeText(dir.file("save"), Models::encipherSave(buffer.GetString()));

    sim::Options o = options(1, sim::Profile::Idle, sim::Strategy::Greedy, 1);
    o.from = dir.file("save");
    const sim::Result r = play(o);
    EXPECT_EQ(r.pacing.tutorialEnd, -1) << "no tutorial for a saved game";
    ASSERT_FALSE(r.rows.empty());
    EXPECT_EQ(r.rows.front().coins, 4321);

    o.from = dir.file("missing");
    // run() is called directly because play() expects success. The message has to contain the name
    // of the file that could not be used.
    sim::Result none;
    std::string error;
    EXPECT_FALSE(sim::run(o, none, error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(Simulator, DeadEndsAreNamedWithTheirTime) {
    testsupport::TempDir dir;
    // No shop after the Bakery ever unlocks: the rough floor 3 is left with a locked list.
    const std::string content = editedContent(dir, "config_factory.json", [](auto& table) {
        for (auto member = table.MemberBegin(); member != table.MemberEnd(); ++member) {
            const std::string key = member->name.GetString();
            // rfind with position 0 tests for a prefix: "11002" is locked, while "11001" and keys
            // that start otherwise keep their needs.
            if (key.rfind("11", 0) == 0 && key != "11001") {
                for (auto& need : member->value["build_unlock"].GetArray()) {
                    need.SetInt(99);
                }
            }
        }
    });
    sim::Options o = options(3, sim::Profile::Engaged, sim::Strategy::Greedy, 1);
    o.contentDir = content;
    const sim::Result r = play(o);
    // A run that went through has -1 here, which would also pass the upper bound below, so this
    // has to be asserted first.
    ASSERT_GE(r.deadEnd.at, 0);
    EXPECT_EQ(r.deadEnd.reason, "every floor choice stays locked");
    EXPECT_LT(r.deadEnd.at, 3600) << "found in the first session";
    EXPECT_NE(r.deadEnd.state.find("1 rough"), std::string::npos) << r.deadEnd.state;
    EXPECT_NE(sim::toSummary(o, r).find("dead end"), std::string::npos);
}

}  // namespace
