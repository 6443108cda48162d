// i_interactable.h — what every usable object offers the interaction loop: use it, outline it,
// and write its prompt into the prompt label. Each operation does nothing unless overridden.
#pragma once

namespace engine {
class Label;
}

namespace Interfaces {

class IInteractable {
public:
    virtual ~IInteractable() = default;
    // Uses the object: the whole action happens in this call; only movements go on later.
    virtual void Interact() {}
    // Outline on or off. Called every frame the view ray reports the object: only sets state.
    virtual void Highlight(bool state) {}
    // Writes the prompt (and, for some objects, its colour) into the prompt label.
    virtual void ShowText(engine::Label& text) {}
};

}  // namespace Interfaces
