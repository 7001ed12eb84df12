/*
 * Tests the save inspector both as a library and as the built command-line tool, against saves the
 * game itself writes. The fixture loads the real tables, resets the global managers and points the
 * game's writable path at a temporary folder, so each test starts from the same state. The tests
 * then cover the round trip of a real save, the findings for an outdated one, and the refusal of
 * bytes or JSON that make no save.
 */
#include <gtest/gtest.h>

#include <string>

#include <rapidjson/document.h>

#include "FixedClock.h"
#include "SaveInspector.h"
#include "TempDir.h"
#include "component/core/Settings.h"
#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/FileUtils.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"

using testsupport::readFile;
using testsupport::runCommand;
using testsupport::writeFile;

namespace {

const std::string kTables = std::string(BZ_CONTENT_DIR) + "/configures";

// The result is handed to a command shell, so callers put single quotes around paths.
std::string tool(const std::string& arguments) {
    return std::string(BZ_SAVEINSPECTOR_TOOL) + " " + arguments;
}

// The clock and the temporary folder are members, so they outlive TearDown, and each test gets
// fresh ones.
class SaveInspectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tables come in through readTable, so its handling of plain JSON is exercised before
        // each test.
        ASSERT_EQ(Configures::init([](const std::string& path) {
                      return save_inspector::readTable(kTables, path.substr(path.rfind('/') + 1));
                  }),
                  0);
        TimerManager::getInstance()->resetForTest();
        NotificationManager::getInstance()->reset();
        // Models::save writes below this path, which is why writeRealSave can return a file inside
        // dir.
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
    }
    void TearDown() override {
        Models::clear();
        TimerManager::getInstance()->resetForTest();
    }
    // A save written by the game from the new player's state.
    std::string writeRealSave() {
        rapidjson::Document document;
        const std::string text = readFile(kTables + "/config_default.json");
        document.Parse(text.c_str(), text.size());
        Models::initWithDocument(document);
        // This change shows up as the coin count of 377 that the round trip looks for, so the two
        // numbers must be changed together.
        Models::user->updateCoinCount(77);
        Models::building->dirty = true;
        Models::save();
        return dir.file(Models::kSaveFile);
    }

    testsupport::FixedClock clock;
    testsupport::TempDir dir;
};

TEST_F(SaveInspectorTest, RoundTripsARealSave) {
    const std::string save = writeRealSave();
    // Taken while the models still hold 377 coins; once the edited save is loaded below, the same
    // call would describe 9000.
    const std::string compact = Models::buildSaveText();
    std::string pretty;
    ASSERT_EQ(runCommand(tool("decipher '" + save + "'"), &pretty), 0);
    // The line break and two blanks check the indentation of a top-level member, not just its
    // presence.
    EXPECT_NE(pretty.find("\n  \"user\": {"), std::string::npos);
    EXPECT_NE(pretty.find("\"coin\": 377"), std::string::npos);

    // Edit the pretty text, encipher it back, and the game loads the edit.
    const std::size_t at = pretty.find("\"coin\": 377");
    // 11 is the length of the text found: 6 for the quoted name, 2 for colon and blank, 3 for 377.
    pretty.replace(at, 11, "\"coin\": 9000");
    writeFile(dir.file("edited.json"), pretty);
    // The edited text is enciphered over the original save, so that Models::init finds it under
    // the usual name.
    ASSERT_EQ(runCommand(tool("encipher '" + dir.file("edited.json") + "' '" + save + "'")), 0);
    Models::init();
    EXPECT_EQ(Models::user->getCoin(), 9000);

    // Unedited, the round trip gives the game's own bytes back.
    std::string bytes;
    std::string error;
    std::string original;
    // The library call gets the key explicitly and the tool below falls back to its default; equal
    // bytes show that both use the same key and the same writing.
    ASSERT_TRUE(save_inspector::encipherJson(compact, QN::settings::saveKey(), bytes, error));
    writeFile(dir.file("again.json"), compact);
    ASSERT_EQ(runCommand(tool("encipher '" + dir.file("again.json") + "' '" +
                              dir.file("again.sav") + "'")),
              0);
    EXPECT_EQ(readFile(dir.file("again.sav")), bytes);
    ASSERT_TRUE(save_inspector::decipherToPretty(bytes, QN::settings::saveKey(), original, error));
}

TEST_F(SaveInspectorTest, CheckTellsWhatTheLoadWouldSkip) {
    const std::string save = writeRealSave();
    std::string output;
    // A new player's save must give no finding at all, or the tool would exit with 1.
    EXPECT_EQ(runCommand(tool("check '" + save + "' '" + kTables + "'"), &output), 0) << output;
    EXPECT_NE(output.find("loads whole"), std::string::npos);

    // Each part breaks one thing: goods 424242 and resident 55555 are ids the load has to report,
    // 99 is an impossible bag level, 17001 a floor key it skips, and the "order" member is absent.
    const std::string outdated =
        R"({"app":{},"user":{"goods":{"424242":3},"bagLevel":99},"building":{"resident":)"
        R"({"55555":{"id":55555}},"floor":[{"number":1,"left_time":0,"activated":true,)"
        R"("key":17001}]}})";
    std::string bytes;
    std::string error;
    ASSERT_TRUE(save_inspector::encipherJson(outdated, QN::settings::saveKey(), bytes, error));
    writeFile(dir.file("old.sav"), bytes);
    EXPECT_EQ(runCommand(tool("check '" + dir.file("old.sav") + "' '" + kTables + "'"), &output),
              1);
    for (const char* part :
         {"424242", "bag level 99", "resident 55555", "key 17001", "\"order\""}) {
        EXPECT_NE(output.find(part), std::string::npos) << part << "\n" << output;
    }
}

TEST_F(SaveInspectorTest, RefusesWhatIsNoSave) {
    // Each input gets one check further than the one before: no bytes, 5 bytes, 16 bytes that fail
    // on padding, and properly enciphered text that is cut-off JSON. The last one is made with
    // Models::encipherSave because encipherJson would refuse it.
    struct Case {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"", "empty"},
        {"12345", "multiple of 8"},
        {std::string(16, 'q'), "padding"},
        {Models::encipherSave("{\"app\":"), "not JSON"},
    };
    for (const Case& c : cases) {
        std::string pretty;
        std::string error;
        EXPECT_FALSE(
            save_inspector::decipherToPretty(c.bytes, QN::settings::saveKey(), pretty, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        std::vector<std::string> findings;
        // checkSave must call the same inputs unusable with 2, not merely incomplete with 1.
        EXPECT_EQ(save_inspector::checkSave(c.bytes, QN::settings::saveKey(), kTables, findings),
                  2);
    }
    std::string bytes;
    std::string error;
    // The first text is not JSON; the second is, but it is an array and fails the object test.
    EXPECT_FALSE(save_inspector::encipherJson("[1, 2", QN::settings::saveKey(), bytes, error));
    EXPECT_FALSE(save_inspector::encipherJson("[1, 2]", QN::settings::saveKey(), bytes, error));
    // Another key does not read the game's files.
    const std::string save = writeRealSave();
    // Any status but 0 will do, as a wrong key may be noticed at the padding or at the JSON.
    EXPECT_NE(runCommand(tool("decipher '" + save + "' --key 000000000000000")), 0);
}

}  // namespace
