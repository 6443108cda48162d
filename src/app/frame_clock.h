// frame_clock.h — the time step each frame of a run gets. The wall clock in a window, as a player
// expects; a fixed 1/60 s headless, for a screenshot, and whenever an input script or the bot
// plays: a script names frames, and only equal steps make its frames (and the bot's) the same
// moments of the game in a window as headless.
#pragma once

#include <functional>

#include "app/runner_options.h"

namespace app {

class FrameClock {
public:
    static constexpr float kFixedStep = 1.0f / 60.0f;

    // A fixed clock: every frame gets kFixedStep.
    FrameClock() = default;
    // A wall clock read from `seconds` (a monotonic time in seconds): a frame gets the time
    // since the one before (the first, the time since the clock was made).
    explicit FrameClock(std::function<double()> seconds);

    // The desktop front end's clock for a run with these options: fixed for --screenshot,
    // --script and --autoplay, else `seconds`.
    static FrameClock ForDesktop(const RunnerOptions& options, std::function<double()> seconds);

    bool fixed() const { return !seconds_; }
    // The step of the frame about to run.
    float Next();

private:
    std::function<double()> seconds_;
    double last_ = 0;
};

}  // namespace app
