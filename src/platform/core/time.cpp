/*
 * Reads and sets the clock held by the current world, looked up anew on each call; with no world
 * the readings fall back to zero and the time scale to 1.
 */
#include "platform/core/time.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {
namespace {
TimeState* State() {
    World* w = World::CurrentOrNull();
    return w ? &w->time() : nullptr;
}
}  // namespace

float Time::time() {
    return State() ? static_cast<float>(State()->time) : 0.0f;
}
double Time::timeAsDouble() {
    return State() ? State()->time : 0.0;
}
float Time::unscaledTime() {
    return State() ? static_cast<float>(State()->unscaledTime) : 0.0f;
}
float Time::deltaTime() {
    return State() ? State()->deltaTime : 0.0f;
}
float Time::unscaledDeltaTime() {
    return State() ? State()->unscaledDeltaTime : 0.0f;
}
float Time::timeScale() {
    return State() ? State()->timeScale : 1.0f;
}
// Does nothing without a world. Negative scales become 0, and only a real change is logged, cut to
// four characters: 0.5 prints as 0.50.
void Time::SetTimeScale(float scale) {
    TimeState* s = State();
    if (!s) return;
    scale = scale < 0 ? 0 : scale;
    if (scale != s->timeScale) Log::Info("time scale " + std::to_string(scale).substr(0, 4));
    s->timeScale = scale;
}
uint64_t Time::frameCount() {
    return State() ? State()->frameCount : 0;
}

}  // namespace engine
