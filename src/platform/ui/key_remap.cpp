/*
 * Resolves two key names once, in Awake, then queues a press of the second in each Update that
 * sees the first go down.
 */
#include "platform/ui/key_remap.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {

void KeyRemap::Awake() {
    fromKey_ = KeyCodeFromName(from);
    toKey_ = KeyCodeFromName(to);
    if (fromKey_ == KeyCode::None || toKey_ == KeyCode::None)
        Log::Warning("KeyRemap on '" + gameObject().path() + "': unknown key '" +
                     (fromKey_ == KeyCode::None ? from : to) + "'");
}

void KeyRemap::Update() {
    // With either name unknown the component stays idle; Awake has already warned, so nothing is
    // logged each frame.
    if (fromKey_ == KeyCode::None || toKey_ == KeyCode::None) return;
    if (Input::GetKeyDown(fromKey_)) gameObject().world().input().QueuePress(toKey_);
}

void KeyRemap::Reflect(TypeBuilder<KeyRemap>& type) {
    type.Field("from", &KeyRemap::from);
    type.Field("to", &KeyRemap::to);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::KeyRemap)
