/*
 * Plays one full order through the built launcher as a separate process and judges it by the exit
 * code and the save file left behind. The prepared save is enciphered into a temporary home, the
 * launcher plays a script on it without a window, and the inspector deciphers the result for the
 * JSON checks. Each command must succeed before the next one starts, since it works on the file
 * the last one wrote.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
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

// Searching resumes after the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// The whole loop through the real host: a prepared save, the factory box, a Bread Roll made and
// collected, the order box, the truck's trip and the pay; then the save file is read back.
TEST(CoreLoop, FromFactoryFloorToThePaidOrder) {
    const std::string launcher = buildDir() + "bin/bazaarium";
    const std::string inspector = buildDir() + "tools/saveinspector/bz_saveinspector";
    if (::access(launcher.c_str(), X_OK) != 0 || ::access(inspector.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "no launcher or save inspector in this build";
    }
    const std::string scripts = repoDir() + "tests/screens/core_loop/";
    testsupport::TempDir dir;
    ::mkdir(dir.file("home").c_str(), 0755);
    // Pictures go to the temporary folder unless the variable names another one.
    const std::string shots = std::getenv("BZ_CORE_LOOP_SHOTS") != nullptr
                                  ? std::getenv("BZ_CORE_LOOP_SHOTS")
                                  : dir.path();
    ASSERT_EQ(testsupport::runCommand(inspector + " encipher " + scripts + "save.json " +
                                      dir.file("home/BazaariumSave.json")),
              0);
    testsupport::writeFile(dir.file("play.txt"),
                           replaced(testsupport::readFile(scripts + "play.txt"), "SHOTS", shots));
    std::string output;
    // The fixed clock and seed keep the run repeatable, and 2>&1 puts error messages into the
    // output shown on failure.
    ASSERT_EQ(
        testsupport::runCommand(launcher + " --headless --frame-size 480x800 --writable-dir " +
                                    dir.file("home") + " --clock 1700000000 --seed 7" +
                                    " --script " + dir.file("play.txt") + " 2>&1",
                                &output),
        0)
        << output;

    std::string text;
    ASSERT_EQ(testsupport::runCommand(
                  inspector + " decipher " + dir.file("home/BazaariumSave.json"), &text),
              0);
    rapidjson::Document save;
    save.Parse(text.c_str());
    // Text that fails to parse gives no object, so the test stops here before the member lookups.
    ASSERT_TRUE(save.IsObject()) << text;
    const auto& user = save["user"];
    EXPECT_EQ(user["coin"].GetInt(), 300 + 25) << "the order's pay is in the account";
    const auto& goods = user["goods"];
    // A missing entry and a count of 0 both pass.
    EXPECT_FALSE(goods.HasMember("102") && goods["102"].GetDouble() > 0)
        << "the one Bread Roll collected went with the truck";

    const auto& slots = save["order"]["generated"];
    ASSERT_TRUE(slots.IsArray());
    ASSERT_EQ(slots.Size(), 2u);
    const int state = slots[0]["state"].GetInt();
    EXPECT_TRUE(state == 0 || state == 1) << "slot 0 moved on to its next order: " << state;
    // Pay and goods are compared together, since a new order may share one of them with the paid
    // order.
    EXPECT_FALSE(slots[0].HasMember("coin") && slots[0]["coin"].GetInt() == 25 &&
                 slots[0]["goods"].HasMember("102") && slots[0]["goods"]["102"].GetInt() == 1)
        << "the paid order is gone from the board";

    // The queued job was made: nothing is left in production or waiting on the Bakery.
    const auto& bakery = save["building"]["floor"][1];
    EXPECT_TRUE(bakery["stockingGoods"].IsNull()) << text;
    EXPECT_TRUE(bakery["waitingGoods"][0].IsNull()) << text;
}

}  // namespace
