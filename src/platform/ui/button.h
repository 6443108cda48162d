// button.h — a pressable rectangle; a press (touch, mouse click, or Press() from code) calls the
// bindings of onClick. Draws with the Image on the same object, if any.
#pragma once

#include "platform/core/event.h"
#include "platform/ui/widget.h"

namespace engine {

class Button : public Widget {
public:
    Event onClick;
    bool interactable = true;

    // Presses the button as a tap would: nothing when hidden or not interactable.
    void Press();

    static void Reflect(TypeBuilder<Button>& type);
};

}  // namespace engine
