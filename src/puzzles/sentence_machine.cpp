/*
 * Builds a sentence word by word, shows it on a label and judges it on request. Keys enter through
 * AppendWord and Action; Action leads to Submit or DeleteLastWord. Both edits restore the text
 * colour that a wrong submission turned red, then redraw from currentSentence, which is the one
 * source of the displayed text.
 */
#include "puzzles/sentence_machine.h"

#include "audio/audio_manager.h"
#include "noise/noise_maker.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/tween.h"
#include "platform/ui/label.h"

namespace {
constexpr size_t kMaxWords = 7;
constexpr float kDoorOpenY = 1.072f;
constexpr float kDoorSlideSeconds = 1.9f;
constexpr const char* kEmptyDisplay = "Correct sentence required!";
}  // namespace

void SentenceMachine::Start() {
    audioSource = GetComponent<engine::AudioSource>();
    // Remembered before a wrong submission can recolour the label; without a label the default
    // stays white.
    if (engine::Label* display = displayText.Get()) defaultTextColor = display->color;
    noiseMaker = GetComponentInChildren<NoiseMaker>();
}

void SentenceMachine::SetDisplayColor(engine::Color color) {
    if (engine::Label* display = displayText.Get()) display->SetColor(color);
}

void SentenceMachine::RefreshDisplay() {
    engine::Label* display = displayText.Get();
    if (!display) return;
    if (currentSentence.empty()) {
        display->SetText(kEmptyDisplay);
        return;
    }
    // front() is valid because the empty case has returned. The space goes before each later word,
    // so three words get two spaces and none trails.
    std::string text = currentSentence.front();
    for (size_t i = 1; i < currentSentence.size(); ++i) text += " " + currentSentence[i];
    display->SetText(text);
}

void SentenceMachine::AppendWord(std::string word) {
    // An eighth word is dropped without a sound from the machine, and a red display stays red.
    if (currentSentence.size() >= kMaxWords) return;
    currentSentence.push_back(std::move(word));
    SetDisplayColor(defaultTextColor);
    RefreshDisplay();
}

void SentenceMachine::Action(bool isForward) {
    if (isForward)
        Submit();
    else
        DeleteLastWord();
}

void SentenceMachine::Submit() {
    if (currentSentence == correctSentence) {  // same length, same words in the same places
        engine::Log::Info("Passed");
        engine::GameObject* serverDoor = door.Get();
        // Without a door the slide and its sound are skipped, but the success beep still plays.
        if (serverDoor)
            engine::Tweens::MoveLocalY(serverDoor->transform(), kDoorOpenY, kDoorSlideSeconds);
        Audio::PlayOn("Beep Success", audioSource.Get());
        if (serverDoor)
            Audio::PlayOn("Electronic Door Slide", serverDoor->GetComponent<engine::AudioSource>());
    } else {
        // Stays red until a word is added or removed.
        SetDisplayColor(engine::Color::Red());
        if (NoiseMaker* noise = noiseMaker.Get()) noise->TriggerNoise();
        Audio::PlayOn("Beep Error", audioSource.Get());
    }
    RefreshDisplay();  // the sentence stays: a second submit judges it again
}

void SentenceMachine::DeleteLastWord() {
    // pop_back on an empty vector is undefined, so this return must stay ahead of it.
    if (currentSentence.empty()) return;
    SetDisplayColor(defaultTextColor);
    currentSentence.pop_back();
    RefreshDisplay();
}

void SentenceMachine::Reflect(engine::TypeBuilder<SentenceMachine>& type) {
    type.Field("currentSentence", &SentenceMachine::currentSentence).Hidden();
    type.Field("correctSentence", &SentenceMachine::correctSentence);
    type.Field("door", &SentenceMachine::door);
    type.Field("displayText", &SentenceMachine::displayText);
    type.Method("AppendWord", &SentenceMachine::AppendWord);
    type.Method("Action", &SentenceMachine::Action);
}

ENGINE_REGISTER_TYPE(SentenceMachine)
