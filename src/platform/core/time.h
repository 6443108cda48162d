// time.h — the game clock. Scaled time stands still at time scale 0; unscaled time does not.
// Application-wide: a scene load does not reset it.
#pragma once

#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;  // scaled seconds since the application started
    double unscaledTime = 0;
    float deltaTime = 0;  // scaled duration of the current frame
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    uint64_t frameCount = 0;  // frames begun so far; the current frame's number during a frame
    static constexpr float kMaxFrameTime = 0.1f;
    static constexpr float kFixedDeltaTime = 0.02f;
    // Waits and delayed calls fall due this much early, so one of 0.1 s ends after ten frames of
    // 0.01 s although the float frame times sum to a hair under 0.1.
    static constexpr double kDueSlack = 1e-6;
};

class Time {
public:
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float deltaTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static uint64_t frameCount();
    static constexpr float fixedDeltaTime() { return TimeState::kFixedDeltaTime; }
};

}  // namespace engine
