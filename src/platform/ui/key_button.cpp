/*
 * Queues a press of the key named in a reflected field whenever Feed is called.
 */
#include "platform/ui/key_button.h"

#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {

void KeyButton::Feed() {
    // Looked up on each call, so a changed name counts from the next one; an unknown name presses
    // nothing.
    KeyCode code = KeyCodeFromName(key);
    if (code == KeyCode::None) {
        Log::Warning("KeyButton on '" + gameObject().path() + "': unknown key '" + key + "'");
        return;
    }
    gameObject().world().input().QueuePress(code);
}

void KeyButton::Reflect(TypeBuilder<KeyButton>& type) {
    type.Field("key", &KeyButton::key);
    type.Method("Feed", &KeyButton::Feed);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::KeyButton)
