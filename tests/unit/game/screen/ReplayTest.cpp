#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "SourceTree.h"
#include "TempDir.h"
#include "component/utils/CommonUtils.h"

namespace {

std::string repoDir() {
    return testsupport::sourceDir();
}

std::string buildDir() {
    return testsupport::buildDir();
}

constexpr long long kClock = 1800000005;

// Headless runs of the desktop launcher on a prepared six-floor tower, each in a fresh home.
class HeadlessReplay : public ::testing::Test {
  protected:
    void SetUp() override {
        launcher_ = buildDir() + "bin/bazaarium";
        inspector_ = buildDir() + "tools/saveinspector/bz_saveinspector";
        if (::access(launcher_.c_str(), X_OK) != 0 || ::access(inspector_.c_str(), X_OK) != 0) {
            GTEST_SKIP() << "no launcher or save inspector in this build";
        }
    }

    // Plays `script` (SHOTS replaced by the home) on a new home `name`; the run's output.
    std::string play(const std::string& name, const std::string& script) {
        const std::string home = dir_.file(name);
        ::mkdir(home.c_str(), 0755);
        EXPECT_EQ(testsupport::runCommand("python3 " + repoDir() +
                                          "tests/screens/make_tower.py --content " + repoDir() +
                                          "content --floors 6 --clock " + std::to_string(kClock) +
                                          " --out " + home + "/tower.json"),
                  0);
        EXPECT_EQ(testsupport::runCommand(inspector_ + " encipher " + home + "/tower.json " + home +
                                          "/BazaariumSave.json"),
                  0);
        std::string text = script;
        for (std::size_t at = text.find("SHOTS"); at != std::string::npos;
             at = text.find("SHOTS", at)) {
            text.replace(at, 5, home);
        }
        testsupport::writeFile(home + "/play.txt", text);
        std::string output;
        EXPECT_EQ(testsupport::runCommand(launcher_ + " --headless --frame-size 480x800 " +
                                              "--writable-dir " + home + " --clock " +
                                              std::to_string(kClock) + " --seed 7 --script " +
                                              home + "/play.txt 2>&1",
                                          &output),
                  0)
            << output;
        return output;
    }
    std::string save(const std::string& name) {
        std::string text;
        EXPECT_EQ(testsupport::runCommand(
                      inspector_ + " decipher " + dir_.file(name) + "/BazaariumSave.json", &text),
                  0);
        return text;
    }

    testsupport::TempDir dir_;
    std::string launcher_;
    std::string inspector_;
};

// Ten minutes of play with an elevator task, its board and a floor tap: with the same seed and
// clock every picture and the save come out the same, however busy the machine is.
TEST_F(HeadlessReplay, TheSameSeedAndClockPlayTheSameGame) {
    const std::string script =
        "wait 600\nscreenshot SHOTS/waiting.png\ntap 438 704\nwait 1\n"
        "screenshot SHOTS/offered.png\ntap 240 600\nwait 3\nscreenshot SHOTS/after.png\nquit\n";
    play("first", script);
    play("second", script);
    for (const char* shot : {"waiting.png", "offered.png", "after.png"}) {
        const std::string first = testsupport::readFile(dir_.file("first/") + shot);
        ASSERT_GT(first.size(), 1000u) << shot;
        EXPECT_TRUE(first == testsupport::readFile(dir_.file("second/") + shot)) << shot;
    }
    const std::string first = save("first");
    EXPECT_NE(first.find("\"building\""), std::string::npos) << first;
    EXPECT_EQ(first, save("second"));
}

// The component library's chance draws (whether an advert follows an elevator reward) follow the
// run's seed across pool refills.
TEST(SeededChances, TheSameSeedDrawsTheSameChances) {
    auto draws = [](long seed) {
        QN::CommonUtils::setRandomSeed(seed);
        std::vector<int> out;
        for (int i = 0; i < 250; ++i) {
            out.push_back(QN::CommonUtils::getRandom(100));
        }
        return out;
    };
    const std::vector<int> first = draws(7);
    EXPECT_EQ(draws(7), first);
    EXPECT_NE(draws(8), first);
}

// The start-up picture stays three seconds; a tap on the hall the moment the tower replaces it
// reaches the floor.
TEST_F(HeadlessReplay, ATapTheMomentTheTowerShowsReachesIt) {
    const std::string output = play("tap", "wait 3.05\ntap 240 260\nwait 0.5\nquit\n");
    const std::size_t shown = output.find("BuildingSceneView: on the stage");
    ASSERT_NE(shown, std::string::npos) << output;
    EXPECT_NE(output.find("clickfloor", shown), std::string::npos) << output;
}

}  // namespace
