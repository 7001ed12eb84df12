/*
 * Tests the small script language that plays input, time and captures into the stage. Scripts are
 * loaded as text and either run, which steps the Director and sends touches, keys and background
 * changes through the normal event paths, or only checked. The results are read from recorded
 * events, the frame count, the files written and the return code: 0 for success, 1 for a line that
 * is not understood, 2 for a command that could not be carried out.
 */
#include <SDL_image.h>

#include <fstream>

#include "../scene/StageFixture.h"
#include "TempDir.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"

using namespace engine;

class Script : public enginetest::StageTest {};

TEST_F(Script, FeedsTouchesKeysTimeAndCaptures) {
    testsupport::TempDir dir;
    std::vector<std::string> heard;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Node*) {
        heard.push_back("began " + std::to_string(static_cast<int>(t->getLocation().x)) + " " +
                        std::to_string(static_cast<int>(t->getLocation().y)));
        // Accepting the touch is what makes the moved and ended events reach this listener.
        return true;
    };
    l->onTouchMoved = [&](Touch*, Node*) {
        // A drag sends many moves, so repeats are folded into one entry and the expected list does
        // not depend on their number. back() is valid because a began entry always comes first.
        if (heard.back() != "moved") {
            heard.push_back("moved");
        }
    };
    l->onTouchEnded = [&](Touch* t, Node*) {
        heard.push_back("ended " + std::to_string(static_cast<int>(t->getLocation().y)));
    };
    Stage::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](KeyCode key, Node*) {
        heard.push_back(key == KeyCode::Back ? "back" : "key");
    };
    Stage::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(k, 1);
    Stage::getInstance()->onEnterBackground = [&] { heard.push_back("background"); };
    Stage::getInstance()->onEnterForeground = [&] { heard.push_back("foreground"); };
    double jumped = 0;

    Sprite* red = Sprite::createWithTexture(solid({255, 0, 0, 255}, 20, 20));
    // Placed so that the design point (10, 10), sampled from the screenshot below, lies inside the
    // red square.
    red->setPosition(10, 10);
    scene->addChild(red);

    ScriptDriver driver;
    // Going to the background reports the time away through this hook instead of stepping through
    // it.
    driver.onWallClockJump = [&](double s) { jumped += s; };
    const std::string shot = dir.file("shot.png");
    driver.loadString(
        "# a comment\n\n"
        "tap 100 200\n"
        "drag 10 20 10 220 0.5   # half a second\n"
        "key back\n"
        "wait 2.5\n"
        "background 3600\n"
        "screenshot " +
        shot +
        "\n"
        "quit\n"
        "wait 100\n");
    // Only the difference is compared, since the Director may have counted frames before this
    // test.
    const auto before = Director::getInstance()->getTotalFrames();
    EXPECT_EQ(driver.run(), 0);
    EXPECT_TRUE(driver.quitRequested());
    EXPECT_EQ(heard, (std::vector<std::string>{"began 100 200", "ended 200", "began 10 20", "moved",
                                               "ended 220", "back", "background", "foreground"}));
    EXPECT_EQ(jumped, 3600);
    // 2 (tap) + 31 (drag) + 1 (key) + 150 (wait) + 1 (background); the line after quit never ran.
    EXPECT_EQ(Director::getInstance()->getTotalFrames() - before, 185u);
    SDL_Surface* png = IMG_Load(shot.c_str());
    ASSERT_NE(png, nullptr);
    // The loaded picture's pixel layout depends on the file, so it is converted to a known one
    // before a pixel is read.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    // The screenshot is in frame pixels, so the design position has to be converted first.
    const Vec2 f = Stage::getInstance()->getView()->designToFrame({10, 10});
    EXPECT_TRUE(enginetest::sameRgb(pixel(argb, static_cast<int>(f.x), static_cast<int>(f.y)),
                                    {255, 0, 0, 255}));
    SDL_FreeSurface(argb);
    SDL_FreeSurface(png);
}

// Each script holds one bad command. Lines that cannot be parsed give 1 and log their line number
// or the expected form, while a well-formed screenshot or dump to a directory that does not exist
// gives 2.
TEST_F(Script, BadLinesStopWithTheirNumber) {
    struct Case {
        const char* script;
        int result;
        const char* logged;
    } cases[] = {
        {"wait 1\njump 3\n", 1, "line 2"}, {"tap 1\n", 1, "tap X Y"},
        {"wait -1\n", 1, "wait SECONDS"},  {"key home\n", 1, "key back"},
        {"drag 1 2 3 4\n", 1, "drag"},     {"screenshot /no/such/dir/x.png\n", 2, "cannot capture"},
        {"dump\n", 1, "dump FILE"},        {"dump /no/such/dir/x.json\n", 2, "cannot write"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        setLogSink([&](const std::string& l) { lines.push_back(l); });
        ScriptDriver driver;
        driver.loadString(c.script);
        const int result = driver.run();
        // The sink refers to the local list of this pass, so it is removed before that list goes
        // out of scope.
        setLogSink(nullptr);
        EXPECT_EQ(result, c.result) << c.script;
        bool found = false;
        for (const std::string& l : lines) {
            // The text may be in any of the logged lines, so extra messages do not fail the case.
            found = found || l.find(c.logged) != std::string::npos;
        }
        EXPECT_TRUE(found) << c.script;
    }
}

// The tree dump names each node's class, says whether it is drawn (a hidden parent hides its
// children), and carries the words and the picture it shows, escaped as JSON.
TEST_F(Script, DumpsTheSceneTree) {
    testsupport::TempDir dir;
    auto* panel = Node::create();
    panel->setName("panel");
    // Only the panel is hidden. The label keeps its own visible flag, yet the dump must report it
    // as not shown.
    panel->setVisible(false);
    scene->addChild(panel);
    auto* label = Label::createWithSystemFont("say \"hi\"\n", "Arial", 20);
    label->setName("lbSay");
    // Differs from full opacity so that the dump mentions it; the panel's entry, left at its
    // default, has no opacity member.
    label->setOpacity(128);
    panel->addChild(label);
    auto* missing = Sprite::create("no/such/picture.png");
    scene->addChild(missing);

    ScriptDriver driver;
    const std::string file = dir.file("tree.json");
    driver.loadString("dump " + file + "\n");
    ASSERT_EQ(driver.run(), 0);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The dump puts one node on each line, so a search within a single line ties the expected
        // members to the same node.
        lines.push_back(line);
    }
    auto has = [&](const std::string& part) {
        for (const std::string& l : lines) {
            if (l.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has(R"({"depth":1,"type":"engine::Node","name":"panel","shown":false})"));
    EXPECT_TRUE(has(
        R"("type":"engine::Label","name":"lbSay","shown":false,"opacity":128,"text":"say \"hi\"\u000a")"));
    EXPECT_TRUE(has(R"("missing":true)"));
    // A result of 0 means that the line starts with this text: the root, at depth 0, is written
    // first.
    EXPECT_EQ(lines.front().rfind(R"({"depth":0,)", 0), 0u);
}

// Uses no stage, since check only reads the script. The first case names a directory that does not
// exist and still passes, because the screenshot is not attempted. The next two show that overlong
// times are refused: a wait of 3601 and a drag of 4000 seconds.
TEST(ScriptCheck, FindsTheFirstBadLineWithoutRunningAny) {
    const struct {
        const char* script;
        int result;
    } cases[] = {
        {"wait 1\ntap 10 20\n# note\n\nscreenshot /nonexistent/dir/x.png\nquit\n", 0},
        {"wait 3601\n", 1},
        {"drag 0 0 1 1 4000\n", 1},
        {"wait 1\nfly away\nquit\n", 1},
    };
    for (const auto& c : cases) {
        // Swallows the messages about the bad lines, as only the result matters here.
        engine::setLogSink([](const std::string&) {});
        engine::ScriptDriver driver;
        driver.loadString(c.script);
        EXPECT_EQ(driver.check(), c.result) << c.script;
        engine::setLogSink(nullptr);
        // Nothing ran: every line is still ahead.
        EXPECT_FALSE(driver.isFinished()) << c.script;
        EXPECT_FALSE(driver.quitRequested()) << c.script;
    }
}
