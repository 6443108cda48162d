/*
 * Gives each frame either the fixed step or the wall time since the previous call, depending on
 * whether the clock was made with a time function.
 */
#include "app/frame_clock.h"

namespace app {

FrameClock::FrameClock(std::function<double()> seconds) : seconds_(std::move(seconds)) {
    if (seconds_) last_ = seconds_();
}

FrameClock FrameClock::ForDesktop(const RunnerOptions& options, std::function<double()> seconds) {
    if (!options.screenshot.empty() || !options.script.empty() || options.autoplay)
        return FrameClock();
    return FrameClock(std::move(seconds));
}

float FrameClock::Next() {
    if (!seconds_) return kFixedStep;
    double now = seconds_();
    float dt = float(now - last_);
    last_ = now;
    return dt;
}

}  // namespace app
