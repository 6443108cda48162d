// dialer.h — one drum of the word-dialer machine: six words around it, and each use turns it on
// by one word (a sixth of a turn). It is out of the view ray's reach while it turns; when the turn
// ends it tells the machine whether it now shows its target word.
#pragma once

#include <string>
#include <vector>

#include "interaction/i_interactable.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioSource;
class Outline;
}  // namespace engine
class WordDialer;

class Dialer : public engine::Component, public Interfaces::IInteractable {
public:
    std::string targetWord;
    int index = 0;           // the word shown now, in `words`
    bool isMatched = false;  // rewritten at the end of each turn only
    // The drum's faces, in the order the turns bring them round; the same on every dialer.
    std::vector<std::string> words{"Encuentra", "en", "abismo", "tu", "lecci\xC3\xB3n", "el"};

    void Interact() override;
    void ShowText(engine::Label& label) override;
    void Highlight(bool state) override;
    void Disable();

    static void Reflect(engine::TypeBuilder<Dialer>& type);

private:
    void Start() override;
    void Rotate();
    void OnRotationComplete();

    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Outline> outlineHighlight;
    engine::Ref<WordDialer> wordDialer;
};
