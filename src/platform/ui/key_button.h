// key_button.h — an on-screen control that feeds a key into the input queue, so a tap reads in
// the game exactly like the key ("Tap to continue" feeds Space). Bind a Button's onClick to Feed.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class KeyButton : public Component {
public:
    std::string key = "Space";  // a key name: "Space", "Mouse0", "C", "Escape", ...

    // The key goes down in the next frame and up after it.
    void Feed();

    static void Reflect(TypeBuilder<KeyButton>& type);
};

}  // namespace engine
