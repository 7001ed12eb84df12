/*
 * Builds a resident's figure from the shared armature, dresses it and keeps it strolling. create()
 * starts the standing movement, and dress() turns the configure's part numbers into pictures on
 * the bones. walk() is a separate call: it runs one plan from planWalk() as a chain of timed
 * actions, whose last action calls walk() again from where the figure then stands.
 */
#include "views/building/ResidentView.h"

#include <cmath>

#include "configures/Configures.h"
#include "core/GameRandom.h"
#include "core/Utils.h"
#include "engine/actions/Action.h"
#include "engine/animation/ArmatureData.h"
#include "engine/base/Log.h"
#include "views/building/ScreenCommon.h"

namespace {

// Ties a bone to a key of the resident's decoration. Left and right limbs share a key, so a 3
// under key 7 gives both resident/leg/3_r.png and resident/leg/3_l.png.
struct Part {
    unsigned key;
    const char* picture;  // one %d: the part number
    const char* bone;
};

// The ten dressed bones and the pictures they take from the resident's part numbers.
constexpr Part kParts[] = {
    {7, "resident/leg/%d_r.png", "man_leg_r"},       {7, "resident/leg/%d_l.png", "man_leg_l"},
    {6, "resident/arm/%d_r.png", "man_arm_r"},       {6, "resident/arm/%d_l.png", "man_arm_l"},
    {1, "resident/hair/%d.png", "man_hair"},         {3, "resident/eye/%d.png", "man_eye"},
    {8, "resident/decorate/%d.png", "man_decorate"}, {5, "resident/body/%d.png", "man_body"},
    {2, "resident/head/%d.png", "man_head"},         {4, "resident/mouth/%d.png", "man_mouth"},
};

}  // namespace

ResidentView* ResidentView::create(ResidentConfigure* configure) {
    auto* view = new ResidentView();
    if (!view->initWithConfigure(configure)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool ResidentView::initWithConfigure(ResidentConfigure* configure) {
    engine::ArmatureCache::getInstance()->addFiles("resident/woman.png", "resident/woman.plist",
                                                   "resident/woman.xml");
    if (!initWithName("woman")) {
        return false;
    }
    configure_ = configure;
    walkRandom_.state = Utils::getRandomNumber(0, 0xFFFFFFFFu);
    playByIndex(0);
    setSpeedScale(0.5f);
    setPaced(true);
    setAnchorPoint({0, 0});
    dress();
    return true;
}

// Without a configure the figure stays undressed. A bone the armature lacks is skipped, while a
// key missing from the decoration, or a part number of 0, hides its bone.
void ResidentView::dress() {
    if (configure_ == nullptr) {
        return;
    }
    for (const Part& part : kParts) {
        engine::Bone* bone = getBone(part.bone);
        if (bone == nullptr) {
            continue;
        }
        auto found = configure_->decoration.find(part.key);
        if (found == configure_->decoration.end()) {
            engine::log("Resident %u: no part %u for %s", configure_->id, part.key, part.bone);
            bone->setVisible(false);
            continue;
        }
        if (found->second != 0) {
            bone->changeDisplay(screen::pictureName(part.picture, found->second), 0);
            bone->setVisible(true);
        } else {
            bone->setVisible(false);
        }
    }
}

// Only the constant step changes the state; the shifts and multiplications mix a copy. Unsigned
// arithmetic wraps, so any seed works, 0 included.
std::uint32_t ResidentView::WalkRandom::operator()() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

// A rejected try draws all four numbers again. From y 247 the draw covers 245 to 249, and 245 and
// 246 are rejected. The start must round to a y of 245 to 255: from further off no target reaches
// the band and the loop would not end.
ResidentView::WalkPlan ResidentView::planWalk(const engine::Vec2& from, const Draw& draw) {
    auto random = [&draw](unsigned min, unsigned max) {
        return draw ? draw(min, max) : Utils::getRandomNumber(min, max);
    };
    const int y = static_cast<int>(std::lround(from.y));
    for (;;) {
        WalkPlan plan;
        plan.wait = static_cast<float>(random(4, 10));
        plan.pause = static_cast<float>(random(1, 2));
        const auto x = static_cast<float>(random(100, 350));
        // Kept at 0 or above because the draw takes unsigned bounds, where a negative one would
        // turn huge.
        const int low = y - 2 > 0 ? y - 2 : 0;
        const auto ty =
            static_cast<int>(random(static_cast<unsigned>(low), static_cast<unsigned>(y + 2)));
        plan.target = {x, static_cast<float>(ty)};
        if (ty < kMinY || ty > kMaxY || x == from.x) {
            continue;
        }
        return plan;
    }
}

void ResidentView::walk() {
    const WalkPlan plan = planWalk(getPosition(), [this](unsigned min, unsigned max) {
        return bucketDraw(walkRandom_, min, max);
    });
    // The direction is captured by value for callbacks that run after the wait. From x 200 to 290,
    // dx is 90 and the move is given 90 / 45 = 2 seconds.
    const float dx = plan.target.x - getPositionX();
    const bool right = dx > 0;
    auto* start = engine::CallFunc::create([this, right]() {
        setScale(right ? -kScale : kScale, kScale);
        playByIndex(1);
    });
    auto* stand = engine::CallFunc::create([this]() { playByIndex(0); });
    // After the pause the figure faces back the way it came.
    auto* turn = engine::CallFunc::create([this, right]() { setScaleX(right ? kScale : -kScale); });
    auto* again = engine::CallFunc::create([this]() { walk(); });
    auto* legs =
        engine::Sequence::create(engine::DelayTime::create(plan.wait), start,
                                 engine::MoveTo::create(std::fabs(dx) / kWalkSpeed, plan.target),
                                 stand, engine::DelayTime::create(plan.pause), turn, again);
    // The walk and the figure's own animation move at the paced rate (every other frame; the
    // animation's art has 24 frames a second): they look the same.
    auto* paced = engine::Paced::create(legs);
    paced->setTag(kWalkTag);
    runAction(paced);
}
