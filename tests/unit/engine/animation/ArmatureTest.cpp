/*
 * Tests armatures from file text to pixels: which file a name resolves to, how it is parsed and
 * cached, how key frames become bone poses, and where the bones are drawn. The fixture writes two
 * small rigs into a temporary directory and registers their textures in the cache under the names
 * the rigs use. onStage puts an armature into the scene; time then passes through Director::step
 * or advance, while gotoFrame jumps to a pose directly. The armature cache, the search paths and
 * the log sink outlive a test, so TearDown resets them.
 */
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../scene/StageFixture.h"
#include "TempDir.h"
#include "engine/animation/Armature.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

using namespace engine;
using enginetest::sameRgb;

namespace {

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
// Also the colour of the empty stage in the drawing test, so black there means that nothing covers
// the pixel.
constexpr Color4B kBlack{0, 0, 0, 255};

// Two bones: "root" shows the blue frame, "arm" (its child, 50 to the right) the red one. The
// movement "swing" turns the root from 90 degrees clockwise back to 0 over 10 frames.
const char* const kRig = R"({
  "format": "bazaarium-animation", "version": 1, "name": "rig", "atlas": "atlas.png",
  "frames": { "blue": [0, 0, 20, 20], "red": [20, 0, 20, 20] },
  "fps": 24,
  "bones": [
    { "name": "root", "rotation": 90, "displays": [ { "image": "blue" } ] },
    { "name": "arm", "parent": "root", "position": [50, 0], "z": 1,
      "displays": [ { "image": "red" } ] }
  ],
  "movements": [
    { "name": "swing", "duration": 10, "loop": false,
      "bones": { "root": [ { "frame": 0, "rotation": 90 }, { "frame": 10, "rotation": 0 } ] } }
  ]
})";

// One bone with three displays and movements for timing: "once" (12 frames, no loop) and
// "again" (12 frames, looping), and "poses", which keys every property.
const char* const kTimed = R"({
  "format": "bazaarium-animation", "version": 1, "name": "timed",
  "bones": [
    { "name": "b", "position": [1, 2], "rotation": 5,
      "displays": [ { "image": "p0.png" }, { "image": "p1.png" }, { "image": "p2.png" } ] },
    { "name": "c", "parent": "b" }
  ],
  "movements": [
    { "name": "once", "duration": 12, "loop": false, "future_member": 1 },
    { "name": "again", "duration": 12 },
    { "name": "poses", "duration": 20, "bones": {
        "b": [
          { "frame": 0, "position": [0, 0], "rotation": 0, "scale": 1, "opacity": 255,
            "display": 0 },
          { "frame": 10, "position": [10, 20], "rotation": 90, "scale": [2, 3], "opacity": 55,
            "display": 2 },
          { "frame": 14, "rotation": 180, "ease": "step" },
          { "frame": 18, "rotation": 0, "display": 1 }
        ],
        "c": [ { "frame": 10, "position": [10, 0] } ] } }
  ]
})";

// The picture matches the frames of kRig: "blue" is the left 20 by 20 square, "red" the right one.
Texture* atlasTexture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect left{0, 0, 20, 20};
    SDL_Rect right{20, 0, 20, 20};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    return Texture::createWithSurface(s, "atlas");
}

}  // namespace

class ArmatureTest : public enginetest::StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        // The search paths belong to a singleton; they are kept here for TearDown to restore.
        savedPaths_ = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({dir.path()});
        std::filesystem::create_directories(dir.file("anim"));
        testsupport::writeFile(dir.file("anim/rig.anim.json"), kRig);
        testsupport::writeFile(dir.file("anim/timed.anim.json"), kTimed);
        TextureCache* textures = TextureCache::getInstance();
        // kRig names its atlas atlas.png, which is looked up beside the rig file, hence the anim/
        // prefix. Adding the texture under that key means no image file has to exist.
        textures->addTexture("anim/atlas.png", atlasTexture());
        // Display images are looked up by the name as written, without the rig's directory.
        for (const char* name : {"p0.png", "p1.png", "p2.png"}) {
            textures->addTexture(name, solid(kBlack, 4, 4));
        }
        textures->addTexture("green.png", solid(kGreen, 20, 20));
        setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    // The sink captures this fixture, so it goes before anything else. Clearing the armature cache
    // makes the next test parse its own files, since both good and failed loads are remembered
    // under their names.
    void TearDown() override {
        setLogSink(nullptr);
        ArmatureCache::getInstance()->clear();
        StageTest::TearDown();
        FileUtils::getInstance()->setSearchPaths(savedPaths_);
    }

    // The scene keeps the armature alive; the pointer returned is not owned. A file that fails to
    // load still gives an armature, an empty one, not null.
    Armature* onStage(const std::string& file) {
        Armature* armature = Armature::createFromFile(file);
        scene->addChild(armature);
        return armature;
    }

    testsupport::TempDir dir;
    std::vector<std::string> logLines;

  private:
    std::vector<std::string> savedPaths_;
};

TEST_F(ArmatureTest, TrioNamesResolveToOneFile) {
    // The extension is replaced by .anim.json. In v1.2/box.xml the dot in the directory must not
    // count as the start of an extension, and a name without one just gets the ending added.
    const struct {
        const char* asked;
        const char* file;
    } cases[] = {
        {"animation/truck.png", "animation/truck.anim.json"},
        {"animation/truck.plist", "animation/truck.anim.json"},
        {"animation/truck.xml", "animation/truck.anim.json"},
        {"animation/truck.anim.json", "animation/truck.anim.json"},
        {"v1.2/box.xml", "v1.2/box.anim.json"},
        {"truck", "truck.anim.json"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArmatureCache::resolveFileName(c.asked), c.file) << c.asked;
    }

    // The screens' trio loads one file; the armature is then made by the name inside it.
    ArmatureCache* cache = ArmatureCache::getInstance();
    EXPECT_EQ(cache->addFiles("anim/rig.png", "anim/rig.plist", "anim/rig.xml"), "rig");
    Armature* armature = Armature::create("rig");
    EXPECT_FALSE(armature->isEmpty());
    EXPECT_EQ(armature->getBones().size(), 2u);

    // The armature name need not be the file's.
    testsupport::writeFile(dir.file("anim/Other.anim.json"),
                           R"({"format": "bazaarium-animation", "name": "OTR", "bones": []})");
    EXPECT_EQ(cache->addFile("anim/Other.xml"), "OTR");
    EXPECT_FALSE(Armature::create("OTR")->isEmpty());
    EXPECT_TRUE(logLines.empty());
}

// Files are cached under the resolved name: the first load asks for .png and the later ones for
// .xml, and both mean timed.anim.json.
TEST_F(ArmatureTest, FileIsParsedOnceForAllArmatures) {
    Armature* first = Armature::createFromFile("anim/timed.png");
    // With the file gone, later armatures still come from the one parse.
    std::filesystem::remove(dir.file("anim/timed.anim.json"));
    std::vector<Armature*> residents;
    for (int i = 0; i < 50; ++i) {
        residents.push_back(Armature::createFromFile("anim/timed.xml"));
    }
    // These armatures are in no scene, so no frame may pass between making them and reading them
    // here.
    for (Armature* a : residents) {
        EXPECT_EQ(a->getData(), first->getData());
    }
    EXPECT_TRUE(logLines.empty());
}

// The rows state the format's rules by breaking them: a frame has four numbers and a size above
// zero, bone names are unique, a parent stands before its child in the list, and a key lies
// between 0 and the movement's duration.
TEST_F(ArmatureTest, MalformedFilesAreRefusedWithAReason) {
    const struct {
        const char* text;
        const char* reason;  // part of the error
    } cases[] = {
        {"", "empty"},
        {"{\"format\": \"bazaarium-animation\", ", "offset"},
        {"[]", "one object"},
        {R"({"format": "other", "bones": []})", "format"},
        {R"({"format": "bazaarium-animation", "version": 2})", "version"},
        {R"({"format": "bazaarium-animation", "fps": 0})", "fps"},
        {R"({"format": "bazaarium-animation", "bones": {}})", "bones"},
        {R"({"format": "bazaarium-animation", "frames": {"f": [0, 0, 0, 4]}})", "frame \"f\""},
        {R"({"format": "bazaarium-animation", "frames": {"f": [0, 0, 4]}})", "frame \"f\""},
        {R"({"format": "bazaarium-animation", "bones": [{"parent": ""}]})", "needs a name"},
        {R"({"format": "bazaarium-animation", "bones": [{"name": "a"}, {"name": "a"}]})", "twice"},
        {R"({"format": "bazaarium-animation", "bones": [{"name": "a", "parent": "b"},
            {"name": "b"}]})",
         "earlier bone"},
        {R"({"format": "bazaarium-animation", "bones": [{"name": "a", "position": [1]}]})",
         "position"},
        {R"({"format": "bazaarium-animation", "bones": [{"name": "a", "scale": "big"}]})", "scale"},
        {R"({"format": "bazaarium-animation", "bones": [{"name": "a", "display": -2}]})",
         "display"},
        {R"({"format": "bazaarium-animation", "bones": [{"name": "a", "displays": [{}]}]})",
         "image"},
        {R"({"format": "bazaarium-animation", "movements": [{"name": "m"}]})", "duration"},
        {R"({"format": "bazaarium-animation", "movements": [{"name": "m", "duration": -1}]})",
         "duration"},
        {R"({"format": "bazaarium-animation", "movements": [{"name": "m", "duration": 5,
            "loop": 1}]})",
         "loop"},
        {R"({"format": "bazaarium-animation", "movements": [{"name": "m", "duration": 5,
            "bones": {"ghost": []}}]})",
         "unknown bone"},
        {R"({"format": "bazaarium-animation", "bones": [{"name": "a"}], "movements": [
            {"name": "m", "duration": 5, "bones": {"a": [{"frame": 6}]}}]})",
         "outside"},
        // Frames and durations past an int's range (and a float's) are named, not converted.
        {R"({"format": "bazaarium-animation", "bones": [{"name": "a"}], "movements": [
            {"name": "m", "duration": 5, "bones": {"a": [{"frame": 5.2e22}]}}]})",
         "frame 5.2e+22: lies outside 0..5"},
        {R"({"format": "bazaarium-animation", "bones": [{"name": "a"}], "movements": [
            {"name": "m", "duration": 1e300, "bones": {"a": [{"frame": -3e9}]}}]})",
         "frame -3e+09: lies outside 0..inf"},
        {R"({"format": "bazaarium-animation", "bones": [{"name": "a"}], "movements": [
            {"name": "m", "duration": 5, "bones": {"a": [{"frame": 1, "ease": "bounce"}]}}]})",
         "ease"},
        {R"({"format": "bazaarium-animation", "bones": [{"name": "a"}], "movements": [
            {"name": "m", "duration": 5, "bones": {"a": [{"rotation": 3}]}}]})",
         "frame number"},
    };
    for (const auto& c : cases) {
        std::string error;
        // A null result must come with a reason. Just a part of the wording is compared, so
        // messages can be reworded around it.
        EXPECT_EQ(ArmatureData::parse(c.text, "x/bad.anim.json", &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST_F(ArmatureTest, BadFileGivesOneLogLineAndAnEmptyArmature) {
    testsupport::writeFile(dir.file("anim/broken.anim.json"), "{ not json");
    for (const char* file : {"anim/missing.png", "anim/broken.png"}) {
        logLines.clear();
        // Three loads of the same bad file, and one create by name below, must share one log line:
        // the failure is cached like a parsed file.
        for (int i = 0; i < 3; ++i) {
            Armature* armature = onStage(file);
            EXPECT_TRUE(armature->isEmpty()) << file;
            // On an empty armature these calls refuse without logging, or the count of one below
            // would not hold; a loaded armature does log an unknown movement.
            EXPECT_FALSE(armature->playByIndex(0));
            EXPECT_FALSE(armature->changeDisplay("b", "green.png"));
            EXPECT_EQ(armature->getBone("b"), nullptr);
            EXPECT_EQ(armature->getContentSize(), Size{});
        }
        // Creating by the file's default name after the failure adds no second line.
        EXPECT_TRUE(Armature::create(file == std::string("anim/missing.png") ? "missing" : "broken")
                        ->isEmpty());
        EXPECT_EQ(logLines.size(), 1u) << file;
    }
    SDL_FreeSurface(frame());  // an empty armature draws nothing and does not crash
}

TEST_F(ArmatureTest, KeyFramesInterpolatePerProperty) {
    Armature* armature = onStage("anim/timed.png");
    ASSERT_TRUE(armature->play("poses"));
    const Bone* b = armature->getBone("b");
    const Bone* c = armature->getBone("c");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    // Values between two keys are mixed linearly. At frame 5, half way from key 0 to key 10,
    // opacity is (255 + 55) / 2 = 155; at 9.5 it is 255 - 0.95 * 200 = 65. A key counts just for
    // the properties it names: rotation goes on from 90 to 180 between 10 and 14, so 12 gives 135,
    // while position has no later key and stays.
    const struct {
        float frame;
        Vec2 position;
        float rotation;
        Vec2 scale;
        float opacity;
        int display;
        Vec2 childPosition;  // keyed only at frame 10: runs from its rest value at frame 0
    } cases[] = {
        {0, {0, 0}, 0, {1, 1}, 255, 0, {0, 0}},
        {5, {5, 10}, 45, {1.5f, 2}, 155, 0, {5, 0}},
        {9.5f, {9.5f, 19}, 85.5f, {1.95f, 2.9f}, 65, 0, {9.5f, 0}},  // display steps
        {10, {10, 20}, 90, {2, 3}, 55, 2, {10, 0}},
        {12, {10, 20}, 135, {2, 3}, 55, 2, {10, 0}},  // past a track's last key: held
        {16, {10, 20}, 180, {2, 3}, 55, 2, {10, 0}},  // "step" holds until the next key
        {18, {10, 20}, 0, {2, 3}, 55, 1, {10, 0}},
        {20, {10, 20}, 0, {2, 3}, 55, 1, {10, 0}},
    };
    for (const auto& k : cases) {
        // The pose is computed by the jump itself, with no frames stepped, so fractional frames
        // can be tested.
        armature->gotoFrame(k.frame);
        const BonePose& p = b->getPose();
        const std::string at = "frame " + std::to_string(k.frame);
        EXPECT_NEAR(p.position.x, k.position.x, 1e-4) << at;
        EXPECT_NEAR(p.position.y, k.position.y, 1e-4) << at;
        EXPECT_NEAR(p.rotation, k.rotation, 1e-4) << at;
        EXPECT_NEAR(p.scaleX, k.scale.x, 1e-4) << at;
        EXPECT_NEAR(p.scaleY, k.scale.y, 1e-4) << at;
        EXPECT_NEAR(p.opacity, k.opacity, 1e-3) << at;
        EXPECT_EQ(p.display, k.display) << at;
        EXPECT_NEAR(c->getPose().position.x, k.childPosition.x, 1e-4) << at;
        // No key gives c a rotation, so it keeps 0 even while its parent turns: poses are relative
        // to the parent.
        EXPECT_NEAR(c->getPose().rotation, 0, 1e-6) << at;
    }
    // A movement without key frames for the bone leaves the rest pose.
    armature->play("once");
    EXPECT_EQ(b->getPose().position, (Vec2{1, 2}));
    EXPECT_FLOAT_EQ(b->getPose().rotation, 5);
}

// The looped flag tells the two kinds of event apart: false when a movement has finished, true
// when it starts over.
TEST_F(ArmatureTest, CompletionOnceWithoutLoopAndPerLoopWithLoop) {
    Armature* armature = onStage("anim/timed.png");
    std::vector<std::pair<std::string, bool>> events;
    armature->setCompletionCallback([&](Armature* a, const std::string& movement, bool looped) {
        EXPECT_EQ(a, armature);
        events.emplace_back(movement, looped);
    });
    Director* director = Director::getInstance();

    // 12 frames at 24 per second: half a second, 30 steps of 1/60 s.
    armature->play("once");
    // A step of 1/60 s moves on 24 / 60 = 0.4 frames, so 29 steps reach 11.6 and the thirtieth
    // reaches 12. The file gives no fps, so 24 is the default.
    director->step(29);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(armature->isPlaying());
    director->step(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (std::pair<std::string, bool>{"once", false}));
    EXPECT_FALSE(armature->isPlaying());
    EXPECT_FLOAT_EQ(armature->getCurrentFrame(), 12);
    director->step(120);
    EXPECT_EQ(events.size(), 1u);

    events.clear();
    armature->play("again");
    // 90 steps are 36 frames, three passes of 12. The position wraps round to 0 at the end of a
    // pass, hence the frame checked below.
    director->step(90);
    EXPECT_EQ(events.size(), 3u);
    for (const auto& e : events) {
        EXPECT_EQ(e, (std::pair<std::string, bool>{"again", true}));
    }
    EXPECT_TRUE(armature->isPlaying());
    EXPECT_NEAR(armature->getCurrentFrame(), 0, 1e-3);

    // A loop override makes the looping movement stop after one pass.
    events.clear();
    armature->play("again", Armature::Loop::Once);
    // 100 steps are 40 frames, enough for three loop events if the override were ignored.
    director->step(100);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].second);
}

TEST_F(ArmatureTest, SpeedScaleStopAndFrameJumps) {
    Armature* armature = onStage("anim/timed.png");
    int completions = 0;
    armature->setCompletionCallback([&](Armature*, const std::string&, bool) { ++completions; });
    Director* director = Director::getInstance();

    armature->setSpeedScale(0.5f);
    armature->play("once");  // the speed scale is kept across movements
    // Half speed gives 0.2 frames a step: 30 steps reach frame 6 and 60 finish the movement.
    director->step(30);
    EXPECT_NEAR(armature->getCurrentFrame(), 6, 1e-3);
    EXPECT_EQ(completions, 0);
    director->step(30);
    EXPECT_EQ(completions, 1);

    armature->setSpeedScale(1);
    armature->play("again");
    // 15 steps at 0.4 frames bring the movement to 6 of 12; without the stop, the 60 steps after
    // it would add completions.
    director->step(15);
    armature->stop();
    director->step(60);
    EXPECT_NEAR(armature->getCurrentFrame(), 6, 1e-3);  // the pose stays where it stopped
    EXPECT_EQ(completions, 1);

    // Jump near the end of a non-looping movement: it completes on the next frames.
    armature->play("once");
    armature->gotoFrame(11.8f);
    // One step adds 0.4 frames, and 11.8 + 0.4 passes the end at 12.
    director->step(1);
    EXPECT_EQ(completions, 2);
    armature->gotoFrame(50);
    EXPECT_FLOAT_EQ(armature->getCurrentFrame(), 12);
}

TEST_F(ArmatureTest, PlayByIndexAndByName) {
    Armature* armature = onStage("anim/timed.png");
    EXPECT_EQ(armature->getMovementCount(), 3u);
    // Before the first play there is no current movement, which reads as index -1 and an empty
    // name.
    EXPECT_EQ(armature->getMovementIndex(), -1);
    EXPECT_EQ(armature->getMovementName(), "");

    EXPECT_TRUE(armature->playByIndex(1));
    EXPECT_EQ(armature->getMovementName(), "again");
    EXPECT_TRUE(armature->play("poses"));
    EXPECT_EQ(armature->getMovementIndex(), 2);
    EXPECT_TRUE(armature->isPlaying());

    // Unknown movements are refused with a line and change nothing.
    EXPECT_FALSE(armature->play("fly"));
    EXPECT_FALSE(armature->playByIndex(3));
    EXPECT_FALSE(armature->playByIndex(-1));
    EXPECT_EQ(armature->getMovementIndex(), 2);
    EXPECT_EQ(logLines.size(), 3u);
}

TEST_F(ArmatureTest, CallbackMayReplayOrRemoveTheArmature) {
    Armature* armature = onStage("anim/timed.png");
    int calls = 0;
    // Switching movement at the end of a loop ends that loop's events.
    armature->setCompletionCallback([&](Armature* a, const std::string&, bool) {
        ++calls;
        // play changes the movement while advance is still working off loop ends, so the remaining
        // ones of "again" must be dropped.
        a->play("once");
    });
    armature->play("again");
    armature->advance(2.0f);  // four loops' worth in one go
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(armature->getMovementName(), "once");

    // Removing itself (the last reference) from inside the event is safe, also with more loop
    // ends to report in the same advance; the armature goes at the end of the frame.
    calls = 0;
    armature->setCompletionCallback([&](Armature* a, const std::string&, bool) {
        ++calls;
        a->removeFromParent();
    });
    armature->play("again");
    Director::getInstance()->step(1);  // the scene holds the only reference now
    // 24 frames on top of the 0.4 from the step pass the ends at 12 and 24. The second event calls
    // removeFromParent on an armature that has no parent by then, which has to do nothing.
    armature->advance(1.0f);           // two loops
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // From here the pointer must not be used: the frames stepped now let go of the armature.
    Director::getInstance()->step(40);
    EXPECT_EQ(calls, 2);
}

TEST_F(ArmatureTest, KeepsPlayingAfterRemovalWithCleanupAndReadding) {
    Armature* armature = onStage("anim/timed.png");
    // Off the stage the armature has no parent to hold it; this reference bridges the gap until
    // addChild.
    armature->retain();
    armature->play("again");
    armature->removeFromParentAndCleanup(true);
    scene->addChild(armature);
    armature->release();
    // Cleanup drops a node's schedules, yet playback has to go on once it is back: 15 steps bring
    // 6 frames.
    Director::getInstance()->step(15);
    EXPECT_NEAR(armature->getCurrentFrame(), 6, 1e-3);
}

TEST_F(ArmatureTest, DrawsBonesWhereThePosePutsThem) {
    Armature* armature = onStage("anim/rig.png");
    // Rest pose, armature space: blue square around (0, 0), red around (0, -50) (the root is
    // turned 90 degrees clockwise). The content box is x -10..10, y -60..10.
    EXPECT_NEAR(armature->getContentSize().width, 20, 1e-4);
    EXPECT_NEAR(armature->getContentSize().height, 70, 1e-4);
    armature->setPosition(200, 300);  // anchor (0, 0): the box's corner
    // With the box corner (-10, -60) at (200, 300), the root lies at (210, 360). At frame 0 the
    // arm is 50 below it, at (210, 310); at frame 10 the root is unturned and the arm is 50 to the
    // right, at (260, 360). empty is the place the arm takes in the other row.
    const struct {
        float frame;
        Vec2 red;
        Vec2 blue;
        Vec2 empty;
    } cases[] = {
        {0, {210, 310}, {210, 360}, {260, 360}},
        {10, {260, 360}, {210, 360}, {210, 310}},
    };
    armature->play("swing");
    for (const auto& c : cases) {
        armature->gotoFrame(c.frame);
        SDL_Surface* f = frame();
        EXPECT_TRUE(sameRgb(at(f, c.red), kRed)) << "frame " << c.frame;
        EXPECT_TRUE(sameRgb(at(f, c.blue), kBlue)) << "frame " << c.frame;
        EXPECT_TRUE(sameRgb(at(f, c.empty), kBlack)) << "frame " << c.frame;
        // Just outside the red square's edge.
        EXPECT_TRUE(sameRgb(at(f, c.red + Vec2{0, 12}), kBlack));
        SDL_FreeSurface(f);
    }

    // A new display for the arm, then a hidden root (which hides its child too).
    ASSERT_TRUE(armature->changeDisplay("arm", "green.png"));
    // The last jump left the rig at frame 10, so the arm is still at (260, 360).
    SDL_Surface* f = frame();
    EXPECT_TRUE(sameRgb(at(f, {260, 360}), kGreen));
    SDL_FreeSurface(f);
    armature->getBone("arm")->setVisible(false);
    f = frame();
    EXPECT_TRUE(sameRgb(at(f, {260, 360}), kBlack));
    EXPECT_TRUE(sameRgb(at(f, {210, 360}), kBlue));
    SDL_FreeSurface(f);
    armature->getBone("arm")->setVisible(true);
    armature->getBone("root")->setVisible(false);
    f = frame();
    EXPECT_TRUE(sameRgb(at(f, {260, 360}), kBlack));
    EXPECT_TRUE(sameRgb(at(f, {210, 360}), kBlack));
    SDL_FreeSurface(f);

    // Display indices: one past the end adds, beyond that is refused.
    Bone* arm = armature->getBone("arm");
    // "red" names a frame of the rig's atlas, while "green.png" above is a texture of its own. The
    // arm has one display, so index 1 appends; with two, 5 would leave a gap.
    EXPECT_TRUE(arm->changeDisplay("red", 1));
    EXPECT_EQ(arm->getDisplayCount(), 2u);
    EXPECT_FALSE(arm->changeDisplay("red", 5));
    EXPECT_FALSE(armature->changeDisplay("leg", "red"));
}
