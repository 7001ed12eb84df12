/*
 * Runs the splash sequence on a director whose clock the tests move by hand. showSplash() shows
 * the channel picture if one is named and found, then the start-up picture, and finally calls the
 * done function; a picture that is not found is logged and skipped. The search path is a temporary
 * folder, so each test decides which pictures exist.
 */
#include <gtest/gtest.h>

#include "../FreshComponents.h"
#include "TempDir.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/usercenter/SplashAgent.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Stage.h"

namespace {

class SplashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Director and stage are shared by all tests, so a scene or timer left by an earlier one
        // would otherwise run on here.
        engine::Director::getInstance()->reset();
        engine::Stage::getInstance()->reset();
        testsupport::resetComponents();
        engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    // The sink captures this fixture and must be gone before the fixture is destroyed.
    void TearDown() override { engine::setLogSink({}); }
    testsupport::TempDir dir;
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(SplashTest, WithoutPicturesTheDoneFunctionRunsAtOnce) {
    int done = 0;
    SplashAgent::getInstance()->showSplash([&] { ++done; }, 2000);
    // The clock has not moved, so done ran inside showSplash() itself.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(lines, std::vector<std::string>{"start up img can not found: start_up.png"});
}

TEST_F(SplashTest, ChannelSplashThenStartUpPictureThenDone) {
    QN::MarketChannelConfMgr::getInstance()->setConfig("market.channel.splash.img",
                                                       "it_splash.png");
    // The file just has to exist under the right name; the sequence keeps its timing although the
    // content is no picture.
    testsupport::writeFile(dir.file("it_splash.png"), "not really a picture");
    testsupport::writeFile(dir.file("start_up.png"), "not really a picture");
    int done = 0;
    SplashAgent::getInstance()->showSplash([&] { ++done; }, 2000);
    auto* director = engine::Director::getInstance();
    director->advance(1.9f);
    EXPECT_NE(engine::Stage::getInstance()->getRunningScene(), nullptr);
    // The clock now stands at 4.9 seconds, and the next step takes it to 5.2, so done must fall
    // between the two.
    director->advance(3.0f);
    EXPECT_EQ(done, 0);
    director->advance(0.3f);
    EXPECT_EQ(done, 1);
    // More time must not run done a second time.
    director->advance(5.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(SplashTest, AMissingChannelSplashFallsBackToTheStartUpPicture) {
    // The market keeps the first value it is given, so every test names the same channel splash;
    // here its picture is simply not there.
    QN::MarketChannelConfMgr::getInstance()->setConfig("market.channel.splash.img",
                                                       "it_splash.png");
    testsupport::writeFile(dir.file("start_up.png"), "not really a picture");
    int done = 0;
    SplashAgent::getInstance()->showSplash([&] { ++done; }, 2000);
    EXPECT_EQ(lines.front(), "splash img can not found: it_splash.png");
    // With one picture, done falls between 2.9 and 3.1 seconds, about two seconds sooner than with
    // both.
    engine::Director::getInstance()->advance(2.9f);
    EXPECT_EQ(done, 0);
    engine::Director::getInstance()->advance(0.2f);
    EXPECT_EQ(done, 1);
}
