// sentence_machine.h — the panel of word buttons in front of the server-room door. Word buttons
// build a sentence on the display (seven words at most); submitting the expected sentence slides
// the door up, anything else turns the display red, beeps and makes a noise the enemy can hear.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioSource;
class Label;
}  // namespace engine
class NoiseMaker;

class SentenceMachine : public engine::Component {
public:
    std::vector<std::string> currentSentence;  // the words entered so far
    std::vector<std::string> correctSentence;
    engine::Ref<engine::GameObject> door;
    engine::Ref<engine::Label> displayText;

    void AppendWord(std::string word);
    void Action(bool isForward);  // true submits, false deletes the last word

    static void Reflect(engine::TypeBuilder<SentenceMachine>& type);

private:
    void Start() override;
    void Submit();
    void DeleteLastWord();
    void RefreshDisplay();
    void SetDisplayColor(engine::Color color);

    engine::Ref<engine::AudioSource> audioSource;
    engine::Color defaultTextColor{1, 1, 1, 1};
    engine::Ref<NoiseMaker> noiseMaker;
};
