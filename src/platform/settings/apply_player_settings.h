// apply_player_settings.h — puts the player's settings into a world at once: look scales and
// inversion into its input, volumes into its sound, captions, the picture's brightness, and the
// touch controls' size, opacity and layout. Called at start-up and whenever the settings screen
// changes a value.
#pragma once

#include "platform/settings/player_settings.h"

namespace engine {

class World;

void ApplyPlayerSettings(World& world, const PlayerSettings& settings);

}  // namespace engine
