/*
 * Gives the views two effects, a sound passed on to the system controller and a one-time animation
 * added to a layout, each doing nothing when what it needs is absent.
 */
#include "views/ViewEffects.h"

#include <string>

#include "controllers/Controllers.h"
#include "controllers/SystemController.h"
#include "engine/animation/Armature.h"
#include "engine/animation/ArmatureData.h"

namespace {

constexpr float kCelebrationX = 240;
constexpr float kCelebrationY = 400;

}  // namespace

void playViewEffect(AudioEffects effect) {
    if (Controllers::system != nullptr) {
        Controllers::system->playEffect(effect);
    }
}

void addCelebration(engine::Node* layout) {
    if (layout == nullptr) {
        return;
    }
    const std::string name = engine::ArmatureCache::getInstance()->addFiles(
        "animation/wpsj.png", "animation/wpsj.plist", "animation/wpsj.xml");
    if (name.empty()) {
        return;
    }
    auto* burst = engine::Armature::create(name);
    if (burst == nullptr) {
        return;
    }
    burst->setName("celebration");
    burst->setAnchorPoint({0.5f, 0.5f});
    // A fixed point in the layout's own coordinates, whatever the layout's size.
    burst->setPosition({kCelebrationX, kCelebrationY});
    // Set before play(), so the callback is in place when the run ends and stops the armature's
    // actions there.
    burst->setCompletionCallback(
        [](engine::Armature* done, const std::string&, bool) { done->stopAllActions(); });
    burst->play("wpsjtx");
    layout->addChild(burst, 0);
}
