#include "platform/render/brightness_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

BrightnessCurve::BrightnessCurve(float brightness) {
    const float b = std::isfinite(brightness) ? std::clamp(brightness, kMin, kMax) : 1.0f;
    // The brightest setting is sqrt(v) itself: past it the curve would flatten the lamp-lit
    // range towards white.
    lift_ = std::max(b - 1, 0.0f) * 2;
    deepen_ = std::max(1 - b, 0.0f);
}

float BrightnessCurve::operator()(float v) const {
    v = std::clamp(v, 0.0f, 1.0f);
    return v + (std::sqrt(v) - v) * lift_ - (v - v * v) * deepen_;
}

Vector3 BrightnessCurve::operator()(const Vector3& v) const {
    return {(*this)(v.x), (*this)(v.y), (*this)(v.z)};
}

}  // namespace engine
