// screen_effects.h — the screen's short effects the content plays over the 3D view: a sting
// (the picture jolts, blanches towards red and darkens at its edges, then settles). Headless
// runs keep the level for tests; the GL renderer draws it in its final composite. Also holds
// the player's brightness, which the renderer applies to the 3D view.
#pragma once

#include "platform/core/facility.h"

namespace engine {

class World;

class ScreenEffects : public Facility {
public:
    explicit ScreenEffects(World&) {}
    // Starts a sting of `strength` (0..1) that fades out over `seconds`; a stronger one running
    // is not cut short by a weaker one.
    void Sting(float strength, float seconds);
    // The sting's level now, 0..1: strength times the square of the share of time left.
    float sting() const;
    // Steps the sting by real time: it plays out while the game is paused by a cutscene too.
    void Advance(float dt, float unscaledDt) override;

    // The player's brightness setting (BrightnessCurve); 1 draws the picture as tuned. The
    // world, its lit text and the held item take it; the fog, the outlines and the UI do not.
    float brightness = 1;

private:
    float strength_ = 0, seconds_ = 0, elapsed_ = 0;
};

}  // namespace engine
