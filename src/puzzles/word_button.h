// word_button.h — a key of the sentence machine that adds its word to the sentence.
// Its cap (first child) dips and comes back up; the key is out of the view ray's reach only
// while the cap goes down, so it can be pressed again while the cap still rises.
#pragma once

#include <string>

#include "interaction/i_interactable.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioSource;
class Outline;
}  // namespace engine
class SentenceMachine;

class WordButton : public engine::Component, public Interfaces::IInteractable {
public:
    std::string word;  // added to the sentence on each press

    void Interact() override;
    void ShowText(engine::Label& label) override;
    void Highlight(bool state) override;

    static void Reflect(engine::TypeBuilder<WordButton>& type);

private:
    void Start() override;
    void OnPressComplete();

    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Outline> outlineHighlight;
    engine::Ref<engine::GameObject> buttonCap;
    engine::Ref<SentenceMachine> sentenceMachine;
};
