#pragma once

#include "configures/ConfigureKeys.h"

// Plays one of the audio table's sound effects through the system controller; nothing when the
// controllers are not running (tests of the views alone).
void playViewEffect(AudioEffects effect);

namespace engine {
class Node;
}

// The sparkle burst of an upgrade, played once over the middle of `layout` (its design centre);
// nothing when its animation is missing.
void addCelebration(engine::Node* layout);
