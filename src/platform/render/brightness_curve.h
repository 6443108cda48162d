// brightness_curve.h — the player's brightness as the picture takes it: a curve on display
// values (0 black, 1 white) after the tone map. Above 1 it bends them towards sqrt(v), which
// lifts the shadows most and the mid-tones next while black stays black and a lamp-lit wall
// moves little and never reaches white; below 1 it bends them towards v * v. At 1 it changes
// nothing, so the default picture is the tuned one to the bit.
#pragma once

#include "platform/core/math.h"

namespace engine {

class BrightnessCurve {
public:
    static constexpr float kMin = 0.5f, kMax = 1.5f;

    // `brightness` is clamped to kMin..kMax.
    explicit BrightnessCurve(float brightness);

    // v + (sqrt(v) - v) * lift - (v - v * v) * deepen: the lit shader's lines, here for the
    // colours shaded on the CPU and for what the screen must keep in step with the picture.
    float operator()(float v) const;
    Vector3 operator()(const Vector3& v) const;

    float lift() const { return lift_; }      // share of the way to sqrt(v), 0..1
    float deepen() const { return deepen_; }  // share of the way to v * v, 0..0.5

private:
    float lift_ = 0, deepen_ = 0;
};

}  // namespace engine
