// cursor_lock.h — hides and locks the cursor while enabled, as the game does while the player
// walks (the on-screen touch controls show then); frees it again when disabled.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class CursorLock : public Component {
public:
    static void Reflect(TypeBuilder<CursorLock>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
