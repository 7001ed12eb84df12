#pragma once

// Plays one of the audio table's sound effects through the system controller; nothing when the
// controllers are not running (tests of the views alone).
void playViewEffect(int effect);
