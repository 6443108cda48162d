// keycard_panel.h — the panel by the exit: with the keycard in hand, using it consumes the card
// and plays the finale; without, it only asks for the card in red.
#pragma once

#include "interaction/i_interactable.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class CutscenePlayer;
class Outline;
}  // namespace engine

class KeycardPanel : public engine::Component, public Interfaces::IInteractable {
public:
    engine::Ref<engine::CutscenePlayer> finaleDirector;

    void Interact() override;
    void ShowText(engine::Label& interactText) override;
    void Highlight(bool state) override;

    static void Reflect(engine::TypeBuilder<KeycardPanel>& type);

private:
    void Start() override;
    bool HoldsKeycard() const;
    engine::Ref<engine::Outline> outlineHighlight;
};
