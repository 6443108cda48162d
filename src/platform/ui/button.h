// button.h — a pressable rectangle; a press (touch, mouse click, its key, or Press() from code)
// calls the bindings of onClick. Draws with the Image on the same object, if any.
#pragma once

#include <string>

#include "platform/core/event.h"
#include "platform/core/input.h"
#include "platform/ui/widget.h"

namespace engine {

class Button : public Widget {
public:
    Event onClick;
    bool interactable = true;
    // A key that presses the button while it shows ("Escape" closes a note): the button takes
    // the key's going down, so the game does not see it in that frame. Empty: none.
    std::string key;

    // Presses the button as a tap would: nothing when hidden or not interactable.
    void Press();
    KeyCode keyCode() const { return keyCode_; }

    static void Reflect(TypeBuilder<Button>& type);

private:
    void Awake() override;
    KeyCode keyCode_ = KeyCode::None;
};

}  // namespace engine
