/*
 * Holds one count on the world's TouchControls from enable to disable, so several of these may
 * overlap and the controls stay hidden until the last is disabled.
 */
#include "platform/ui/hide_touch_controls.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/touch_controls.h"

namespace engine {

void HideTouchControls::OnEnable() {
    TouchControls::Of(gameObject().world()).AddHider();
}

void HideTouchControls::OnDisable() {
    TouchControls::Of(gameObject().world()).RemoveHider();
}

void HideTouchControls::Reflect(TypeBuilder<HideTouchControls>&) {}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::HideTouchControls)
