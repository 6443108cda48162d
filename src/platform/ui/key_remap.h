// key_remap.h — while its object is active, a key going down also presses another key in the
// next frame. The intro uses it so a click (Mouse0, with the cursor locked) continues like Space.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/input.h"
#include "platform/core/reflection.h"

namespace engine {

class KeyRemap : public Component {
public:
    std::string from = "Mouse0";
    std::string to = "Space";

    static void Reflect(TypeBuilder<KeyRemap>& type);

private:
    void Awake() override;
    void Update() override;

    KeyCode fromKey_ = KeyCode::None;
    KeyCode toKey_ = KeyCode::None;
};

}  // namespace engine
