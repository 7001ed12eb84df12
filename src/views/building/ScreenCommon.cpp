/*
 * Stateless shortcuts through which views reach the main layout, sound effects, the visible height
 * and numbered picture names.
 */
#include "views/building/ScreenCommon.h"

#include <cstdio>

#include "controllers/Controllers.h"
#include "controllers/SystemController.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Widget.h"
#include "views/ResourceManager.h"

namespace screen {

engine::Node* mainLayout() {
    return ResourceManager::getInstance()->mainLayout;
}

void playEffect(AudioEffects effect) {
    if (Controllers::system != nullptr) {
        Controllers::system->playEffect(effect);
    }
}

float visibleHeight() {
    const engine::Size size = engine::Stage::getInstance()->getVisibleSize();
    return size.height > 0 ? size.height : 800.0f;
}

// A name longer than 159 characters is cut off, since snprintf keeps the buffer's last byte for
// the terminator.
std::string pictureName(const char* format, int value) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace screen
