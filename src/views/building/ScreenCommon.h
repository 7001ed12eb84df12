#pragma once

#include <string>

#include "configures/ConfigureKeys.h"
#include "engine/scene/Node.h"

namespace engine::ui {
class Widget;
}

// Small helpers the main screen's views share: the shared layout, sounds and
// the sizes of the design area.
namespace screen {

// The main layout kept by the resource manager (null before it is loaded).
engine::Node* mainLayout();
// Plays a sound effect through the system controller (nothing before the controllers exist).
void playEffect(AudioEffects effect);
// The visible design height (800 at a 480 x 800 frame).
float visibleHeight();
// A numbered picture name: pictureName("floors/%d_f.png", 11001) is "floors/11001_f.png".
// `format` holds one %d.
std::string pictureName(const char* format, int value);

}  // namespace screen
