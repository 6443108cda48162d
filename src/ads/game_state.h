// game_state.h — the ad scheduler's notion of the game: timed ads run only while Playing.
#pragma once

#include "platform/core/reflection.h"

enum class GameState { Wait = 0, Playing = 1, End = 2 };

template <>
struct engine::EnumNames<GameState> {
    static constexpr const char* names[] = {"Wait", "Playing", "End"};
};
