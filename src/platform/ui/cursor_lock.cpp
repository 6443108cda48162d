/*
 * Writes the world's shared input state directly and saves no earlier value, so the last call
 * wins: disabling leaves the cursor free and visible whatever it was before.
 */
#include "platform/ui/cursor_lock.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace engine {

void CursorLock::OnEnable() {
    InputState& input = gameObject().world().input();
    input.cursorLockState = CursorLockMode::Locked;
    input.cursorVisible = false;
}

void CursorLock::OnDisable() {
    InputState& input = gameObject().world().input();
    input.cursorLockState = CursorLockMode::None;
    input.cursorVisible = true;
}

void CursorLock::Reflect(TypeBuilder<CursorLock>&) {}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::CursorLock)
