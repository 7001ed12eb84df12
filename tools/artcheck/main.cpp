// The art check: loads every generated picture, bitmap font and skeletal animation through the
// engine, headless, and plays each movement the screens use. Prints one line per problem, naming
// the file or movement, and fails when there is any.
//
//   artcheck --res RESOURCE_DIR --animations content/art/animations.json [--capture DIR]
//
// With --capture it also writes a frame of every movement, part-way through, to DIR.
#include <rapidjson/document.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/Armature.h"
#include "engine/base/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/View.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"
#include "engine/text/Label.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// What the number labels show; every bitmap font must set all of it.
constexpr const char* kFontChars = "0123456789,+-x/ ";
// The scene is filled with this colour and drawnPixels measures against it, so both must use the
// same constant.
constexpr Color4B kBackdrop{90, 140, 110, 255};
// A movement part-way through must cover at least this many pixels of the frame.
constexpr int kMinVisiblePixels = 40;

// Collects problems instead of stopping at the first, so one run reports on all the assets. The
// log sink set in main appends to logLines, and each check calls takeLog right after a load or a
// movement, so that the lines are charged to the asset that caused them; a missed call would blame
// the next one.
struct Checker {
    std::string res;
    // Empty when no frames are to be written.
    std::string capture;
    std::vector<std::string> problems;
    std::vector<std::string> logLines;
    // Created in main and run by the stage; it must be set before animations, which adds each
    // armature to it.
    Scene* scene = nullptr;
    // Counts what was tried, including what failed.
    int checked = 0;

    void problem(const std::string& what) { problems.push_back(what); }

    // Log lines raised while loading `what` are its problems.
    void takeLog(const std::string& what) {
        for (const std::string& line : logLines) {
            problem(what + ": " + line);
        }
        logLines.clear();
    }

    // True when no pixel has any alpha; a texture whose pixels cannot be copied counts as blank
    // too. The scan ends at the first visible pixel, and the copy is freed here.
    static bool blank(Texture* t) {
        SDL_Surface* s = t->copyPixels();
        if (s == nullptr) {
            return true;
        }
        SDL_LockSurface(s);
        bool empty = true;
        for (int y = 0; y < s->h && empty; ++y) {
            // Rows are found by pitch, in bytes, because a surface may pad its rows beyond the
            // width.
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                              y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                // Alpha is taken from the top 8 bits of the 32-bit pixel, so 0x80FF0000 gives 0x80
                // and counts as visible.
                if ((row[x] >> 24) != 0) {
                    empty = false;
                    break;
                }
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
        return empty;
    }

    std::vector<std::string> filesEndingWith(const std::string& suffix) const {
        std::vector<std::string> out;
        std::error_code ec;
        // The error code ends the walk instead of throwing, so a directory that cannot be opened
        // gives an empty list.
        for (fs::recursive_directory_iterator it(res, ec), end; !ec && it != end;
             it.increment(ec)) {
            // Names are relative to res, with forward slashes, because res is the engine's search
            // path and they are passed to it as they are.
            const std::string rel = fs::relative(it->path(), res).generic_string();
            if (it->is_regular_file() && rel.ends_with(suffix)) {
                out.push_back(rel);
            }
        }
        // Directory order is unspecified; sorting keeps the report the same from run to run.
        std::sort(out.begin(), out.end());
        return out;
    }

    void pictures() {
        const std::vector<std::string> names = filesEndingWith(".png");
        // Without this a wrong --res would find nothing to complain about.
        if (names.empty()) {
            problem(res + ": no pictures at all");
        }
        for (const std::string& name : names) {
            ++checked;
            Texture* t = TextureCache::getInstance()->addImage(name);
            takeLog(name);
            // A placeholder is not the file's own picture, so its pixels are not examined.
            if (t->isPlaceholder()) {
                problem(name + ": the engine cannot load it (a placeholder is drawn)");
            } else if (blank(t)) {
                problem(name + ": every pixel is transparent");
            }
        }
    }

    void fonts() {
        for (const std::string& desc : filesEndingWith(".font.json")) {
            ++checked;
            // Drops the 10 characters of ".font.json": "a/b.font.json" becomes "a/b.fnt". Starting
            // from the description means that a font which was described but has no .fnt is
            // reported as well.
            const std::string name = desc.substr(0, desc.size() - 10) + ".fnt";
            BitmapFont* font = BitmapFont::load(name);
            takeLog(name);
            if (font == nullptr) {
                problem(name + ": the engine cannot load it");
                continue;
            }
            if (font->getTexture() == nullptr || font->getTexture()->isPlaceholder()) {
                problem(name + ": its picture does not load");
                continue;
            }
            std::string missing;
            for (const char* c = kFontChars; *c != '\0'; ++c) {
                if (font->glyph(static_cast<char32_t>(*c)) == nullptr) {
                    missing += *c;
                }
            }
            if (!missing.empty()) {
                problem(name + ": no glyph for \"" + missing + "\"");
            }
            LabelBMFont* label = LabelBMFont::create("1,234,567", name);
            const Size size = label->getContentSize();
            // The text has nine characters, so a width under 9 is less than one unit for each. The
            // height must be that of a single line.
            if (size.width < 9 || static_cast<int>(size.height) != font->getLineHeight()) {
                problem(name + ": a label set from it has no size");
            }
        }
    }

    // Pixels of the frame that differ from the backdrop.
    int drawnPixels() {
        // Drawn here so that the pixels read back show the armature's present pose.
        Stage::getInstance()->drawFrame();
        SDL_Surface* s = Stage::getInstance()->getView()->readPixels();
        // Counts as nothing drawn, which the caller reports as a problem.
        if (s == nullptr) {
            return 0;
        }
        int n = 0;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                              y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                const Uint32 p = row[x];
                const int dr = static_cast<int>((p >> 16) & 0xFF) - kBackdrop.r;
                const int dg = static_cast<int>((p >> 8) & 0xFF) - kBackdrop.g;
                const int db = static_cast<int>(p & 0xFF) - kBackdrop.b;
                // The three channel differences are added up, and up to 12 is let pass: 4 + 4 + 4
                // still counts as backdrop, 5 + 4 + 4 as drawn.
                if (std::abs(dr) + std::abs(dg) + std::abs(db) > 12) {
                    ++n;
                }
            }
        }
        SDL_FreeSurface(s);
        return n;
    }

    // One call of the completion callback: the seconds counted since the movement began, and
    // whether the engine said it was looping.
    struct Completion {
        double at;
        bool looped;
    };

    // Plays one movement and compares its completions with the entry's "expect": "completes" wants
    // exactly one, not looped; "loops" wants at least two, all looped; "outlasts" wants none
    // within "seconds". Part-way through it also checks that something is drawn. The same armature
    // serves all movements of a file, one after another.
    void movement(Armature* armature, const std::string& file, const rapidjson::Value& spec) {
        const ArmatureData* data = armature->getData();
        std::string label;
        bool started = false;
        // A name wins over an index when an entry has both.
        if (spec.HasMember("name") && spec["name"].IsString()) {
            label = file + " movement \"" + spec["name"].GetString() + "\"";
            started = armature->play(spec["name"].GetString());
        } else if (spec.HasMember("index") && spec["index"].IsInt()) {
            label = file + " movement " + std::to_string(spec["index"].GetInt());
            started = armature->playByIndex(spec["index"].GetInt());
        } else {
            problem(file + ": a movement entry without a name or index");
            return;
        }
        takeLog(label);
        ++checked;
        if (!started) {
            problem(label + ": does not play");
            return;
        }
        // A missing "expect" becomes an empty string and is reported below as unknown.
        const std::string expect =
            spec.HasMember("expect") && spec["expect"].IsString() ? spec["expect"].GetString() : "";
        // For "outlasts" this is how long to watch; for "completes" it is the length the screens
        // count on, and 0 skips that comparison.
        const double seconds = spec.HasMember("seconds") && spec["seconds"].IsNumber()
                                   ? spec["seconds"].GetDouble()
                                   : 0;
        const MovementData& m =
            data->movements[static_cast<std::size_t>(armature->getMovementIndex())];
        // Durations are in frames: 48 frames at the fallback of 24 a second last 2 s.
        const double fps = data->fps > 0 ? data->fps : 24;
        const double length = m.duration / fps;
        const double dt = Director::getInstance()->getAnimationInterval();
        if (length <= 0) {
            problem(label + ": has no duration");
            return;
        }

        std::vector<Completion> done;
        double now = 0;
        // Captures locals by reference, so it has to be taken off again before this method
        // returns; the armature lives on.
        armature->setCompletionCallback([&done, &now](Armature*, const std::string&, bool looped) {
            done.push_back({now, looped});
        });
        double until = 0;
        if (expect == "completes") {
            // Runs half a second past the end, so that a late or second completion is seen.
            until = length + 0.5;
        } else if (expect == "loops") {
            // Long enough for two rounds: a 1 s movement is watched for 2.25 s, with completions
            // due near 1 s and 2 s.
            until = 2 * length + 0.25;
        } else if (expect == "outlasts") {
            until = seconds;
        } else {
            problem(label + ": unknown expectation \"" + expect + "\"");
            return;
        }
        // Two fifths of the way in, and never later than 1.6 s: a 1 s movement is looked at after
        // 0.4 s, a 10 s one after 1.6 s.
        const double look = std::min(length, 4.0) * 0.4;
        bool looked = false;
        while (now < until) {
            now += dt;  // the time at the end of the frame about to run
            Director::getInstance()->step(1);
            if (!looked && now >= look) {
                looked = true;
                const int drawn = drawnPixels();
                if (drawn < kMinVisiblePixels) {
                    problem(label + ": shows nothing part-way through (" + std::to_string(drawn) +
                            " pixels drawn)");
                }
                if (!capture.empty()) {
                    // Turns the label into a file name: slashes and spaces become underscores and
                    // quotes go, so a/b movement "run" is saved as a_b_movement_run.png.
                    std::string stem;
                    for (char c : label) {
                        if (c == '/' || c == ' ') {
                            stem += '_';
                        } else if (c != '"') {
                            stem += c;
                        }
                    }
                    Stage::getInstance()->captureFrame(capture + "/" + stem + ".png");
                }
            }
        }
        armature->setCompletionCallback(nullptr);
        takeLog(label);

        // Completions are only seen at frame ends, so two frames of difference are allowed, plus a
        // little for rounding; at 60 frames a second that is about 0.033 s.
        const double slack = 2 * dt + 1e-6;
        std::ostringstream when;
        for (const Completion& c : done) {
            when << " " << c.at << (c.looped ? "s (loop)" : "s");
        }
        if (expect == "completes") {
            if (done.size() != 1 || done[0].looped) {
                problem(label + ": should complete once after " + std::to_string(length) +
                        " s; completions:" + (done.empty() ? std::string(" none") : when.str()));
            } else if (std::abs(done[0].at - length) > slack) {
                problem(label + ": completes at " + std::to_string(done[0].at) +
                        " s, not after its " + std::to_string(length) + " s");
            }
            if (seconds > 0 && std::abs(length - seconds) > slack) {
                problem(label + ": lasts " + std::to_string(length) +
                        " s where the screens count on " + std::to_string(seconds) + " s");
            }
        } else if (expect == "loops") {
            // With fewer than two completions this is false, and the || below then never reads
            // done[0] from an empty list. Only the first loop's time is compared.
            bool allLooped = done.size() >= 2;
            for (const Completion& c : done) {
                allLooped = allLooped && c.looped;
            }
            if (!allLooped || std::abs(done[0].at - length) > slack) {
                problem(label + ": should loop every " + std::to_string(length) +
                        " s; completions:" + (done.empty() ? std::string(" none") : when.str()));
            }
        } else if (!done.empty()) {
            problem(label + ": completes after" + when.str() + " but must run on for " +
                    std::to_string(seconds) + " s");
        }
    }

    // Goes from the files inward: load them, match the armature's name, create it, look at its
    // pictures, then play its movements. A failure in an early step returns, as the later ones
    // depend on it.
    void animation(const rapidjson::Value& entry) {
        if (!entry.HasMember("file") || !entry["file"].IsString() || !entry.HasMember("armature") ||
            !entry["armature"].IsString() || !entry.HasMember("movements") ||
            !entry["movements"].IsArray()) {
            problem("an animation entry without file, armature or movements");
            return;
        }
        const std::string file = entry["file"].GetString();
        const std::string want = entry["armature"].GetString();
        ++checked;
        const std::string name =
            ArmatureCache::getInstance()->addFiles(file + ".png", file + ".plist", file + ".xml");
        takeLog(file);
        if (name.empty()) {
            problem(file + ": the engine cannot load it");
            return;
        }
        // Files that load well are still of no use if the name inside differs from the one asked
        // for.
        if (name != want) {
            problem(file + ": defines the armature \"" + name + "\", the screens create \"" + want +
                    "\"");
            return;
        }
        Armature* armature = Armature::create(want);
        takeLog(file);
        if (armature == nullptr || armature->isEmpty()) {
            problem(file + ": the armature \"" + want + "\" is empty");
            return;
        }
        // Every picture of every bone is looked up, because a movement can draw enough pixels to
        // pass while one of its parts is missing.
        for (const BoneData& bone : armature->getData()->bones) {
            for (const DisplayData& display : bone.displays) {
                TextureRect rect{};
                Texture* t = armature->imageTexture(display.image, &rect);
                if (t == nullptr || t->isPlaceholder()) {
                    problem(file + ": bone \"" + bone.name + "\" shows \"" + display.image +
                            "\", which does not load");
                }
            }
        }
        takeLog(file);
        armature->setAnchorPoint({0.5f, 0.5f});
        armature->setPosition(240, 400);
        // It has to be in the running scene to be stepped and drawn; the position is the centre of
        // the 480 x 800 stage.
        scene->addChild(armature);
        for (const rapidjson::Value& spec : entry["movements"].GetArray()) {
            if (spec.IsObject()) {
                movement(armature, file, spec);
            }
        }
        armature->stop();
        // Taken out before the next entry, whose drawn pixels would otherwise include this
        // armature.
        armature->removeFromParent();
        Director::getInstance()->step(1);
    }

    void animations(const std::string& listFile) {
        std::ifstream in(listFile);
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        // The order matters: the text is parsed only if the file could be read, and members are
        // asked for only once the document is known to be an object, which rapidjson requires.
        if (!in || doc.Parse(text.str().c_str()).HasParseError() || !doc.IsObject() ||
            !doc.HasMember("animations") || !doc["animations"].IsArray()) {
            problem(listFile + ": cannot read the list of animations");
            return;
        }
        for (const rapidjson::Value& entry : doc["animations"].GetArray()) {
            if (entry.IsObject()) {
                animation(entry);
            }
        }
    }
};

// Returns 2, so a wrong call can be told from a failed check, which gives 1.
int usage() {
    std::fprintf(stderr, "usage: artcheck --res DIR --animations FILE [--capture DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Checker check;
    std::string list;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option takes a value, so a last argument with nothing after it is refused before
        // its name is looked at.
        if (i + 1 >= argc) {
            return usage();
        }
        if (arg == "--res") {
            check.res = argv[++i];
        } else if (arg == "--animations") {
            list = argv[++i];
        } else if (arg == "--capture") {
            check.capture = argv[++i];
        } else {
            return usage();
        }
    }
    if (check.res.empty() || list.empty()) {
        return usage();
    }
    if (!check.capture.empty()) {
        // Made before any check, so the captured frames have a place to go.
        fs::create_directories(check.capture);
    }

    Stage* stage = Stage::getInstance();
    stage->install();
    auto view = View::createHeadless(480, 800);
    if (view == nullptr) {
        std::fprintf(stderr, "artcheck: cannot make a headless view\n");
        return 1;
    }
    view->setDesignResolutionSize(480, 800, ResolutionPolicy::ShowAll);
    stage->setView(std::move(view));
    check.scene = Scene::create();
    // At z -1 the backdrop lies behind the armatures, which are added without a z of their own.
    check.scene->addChild(LayerColor::create(kBackdrop, 480, 800), -1);
    stage->runWithScene(check.scene);
    FileUtils::getInstance()->setSearchPaths({check.res});
    // Set after the stage is up, so lines logged during set-up are not counted as problems of an
    // asset.
    setLogSink([&check](const std::string& line) { check.logLines.push_back(line); });

    check.pictures();
    check.fonts();
    check.animations(list);
    // Picks up lines that no earlier call has claimed, so they still fail the run.
    check.takeLog("the check");

    // Removed before the clean-up, so what that logs is not collected; the sink also refers to
    // check, which is local to main.
    setLogSink(nullptr);
    stage->reset();
    AutoreleasePool::getInstance()->clear();
    for (const std::string& p : check.problems) {
        std::fprintf(stderr, "artcheck: %s\n", p.c_str());
    }
    std::printf("artcheck: %d pictures, fonts, animations and movements checked, %zu problems\n",
                check.checked, check.problems.size());
    // A single problem is enough to fail, whatever the number of things checked.
    return check.problems.empty() ? 0 : 1;
}
