// layers.h — the layers the game's logic moves objects to or tests.
#pragma once

namespace Layers {
inline constexpr int kOrdinary = 0;   // the view ray does not report it: busy or used up
inline constexpr int kUsable = 10;    // usable objects, reported by the view ray
inline constexpr int kHeldItem = 11;  // the renderers of the held item, drawn over the world
inline constexpr int kFloor = 20;     // floors: a falling item sounds and makes noise here
}  // namespace Layers
