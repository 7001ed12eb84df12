#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include <rapidjson/document.h>

#include "SourceTree.h"
#include "TempDir.h"

namespace {

std::string repoDir() {
    return testsupport::sourceDir();
}

std::string buildDir() {
    return testsupport::buildDir();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

constexpr long kClock = 1700000000;

// A new player's first run through the real launcher: the whole tutorial tapped through, then
// the save file read back with the save inspector.
TEST(TutorialPlay, ANewPlayerPlaysTheGuideThroughAndIsSaved) {
    const std::string launcher = buildDir() + "bin/bazaarium";
    const std::string inspector = buildDir() + "tools/saveinspector/bz_saveinspector";
    if (::access(launcher.c_str(), X_OK) != 0 || ::access(inspector.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "no launcher or save inspector in this build";
    }
    testsupport::TempDir dir;
    ::mkdir(dir.file("home").c_str(), 0755);
    const char* shotsEnv = std::getenv("BZ_TUTORIAL_SHOTS");
    const std::string shots = shotsEnv != nullptr ? shotsEnv : dir.path();
    testsupport::writeFile(
        dir.file("play.txt"),
        replaced(testsupport::readFile(repoDir() + "tests/screens/tutorial/play.txt"), "SHOTS",
                 shots));
    std::string output;
    ASSERT_EQ(
        testsupport::runCommand(launcher + " --headless --frame-size 480x800 --writable-dir " +
                                    dir.file("home") + " --clock " + std::to_string(kClock) +
                                    " --seed 7 --script " + dir.file("play.txt") + " 2>&1",
                                &output),
        0)
        << output;
    EXPECT_NE(output.find("GuideView: the tutorial is finished"), std::string::npos) << output;

    std::string text;
    ASSERT_EQ(testsupport::runCommand(
                  inspector + " decipher " + dir.file("home/BazaariumSave.json"), &text),
              0)
        << "the end of the guide writes the save";
    rapidjson::Document save;
    save.Parse(text.c_str());
    ASSERT_TRUE(save.IsObject()) << text;
    const auto& user = save["user"];
    EXPECT_TRUE(user["guideFinish"].GetBool());
    // The script runs about a minute of game time and then idles twelve seconds: a save from
    // that idle time is auto-save's, which only the end of the guide starts.
    EXPECT_GE(user["leftTime"].GetInt64(), kClock + 62) << "auto-save runs after the guide";

    // What the taps passed on to the game: only as far as the boxes beneath are drawn.
    if (output.find("its own screen is unfinished") != std::string::npos ||
        output.find("lacks its widgets") != std::string::npos) {
        GTEST_SKIP() << "a box under the script is still a plain panel; the tower's state after "
                        "the tutorial is not checked";
    }
    const auto& bakery = save["building"]["floor"][1];
    EXPECT_EQ(bakery["key"].GetInt(), 11001) << "floor 2 is the Bakery";
    EXPECT_TRUE(bakery["activated"].GetBool());
    EXPECT_GT(user["coin"].GetInt(), 300) << "the first order's pay is in the account";
    EXPECT_EQ(user["letter"].GetInt(), 5 - 3) << "one normal hiring";
    const auto& residents = save["building"]["resident"];
    ASSERT_TRUE(residents.IsObject());
    EXPECT_EQ(residents.MemberCount(), 1u) << text;
    ASSERT_TRUE(bakery.HasMember("worker") && bakery["worker"].IsArray()) << text;
    EXPECT_FALSE(bakery["worker"].Empty()) << "she works the Bread Roll line";
}

}  // namespace
