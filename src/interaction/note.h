// note.h — a readable note lying in the building: using it shows its picture full-screen.
#pragma once

#include <string>

#include "interaction/i_interactable.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class Outline;
}

class Note : public engine::Component, public Interfaces::IInteractable {
public:
    std::string noteName;

    void Interact() override;
    void ShowText(engine::Label& text) override;
    void Highlight(bool state) override;

    static void Reflect(engine::TypeBuilder<Note>& type);

private:
    void Start() override;
    engine::Ref<engine::Outline> outlineHighlight;
};
