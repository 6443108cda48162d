#include "puzzles/word_button.h"

#include "audio/audio_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/tween.h"
#include "platform/render/outline.h"
#include "platform/ui/label.h"
#include "puzzles/sentence_machine.h"

namespace {
constexpr int kIdleLayer = 0;
constexpr int kUsableLayer = 10;
constexpr float kPressedY = 0.125f;  // the cap's local heights
constexpr float kRestY = 0.157f;
constexpr float kStrokeSeconds = 0.15f;
}  // namespace

void WordButton::Start() {
    audioSource = GetComponent<engine::AudioSource>();
    outlineHighlight = GetComponent<engine::Outline>();
    engine::Transform& self = transform();
    buttonCap = self.childCount() > 0 ? &self.GetChild(0)->gameObject() : nullptr;
    sentenceMachine = GetComponentInParent<SentenceMachine>();
}

void WordButton::Interact() {
    gameObject().SetLayer(kIdleLayer);
    if (auto* sounds = Audio::AudioManager::Instance())
        sounds->Play("Button Press", audioSource.Get());
    if (engine::GameObject* cap = buttonCap.Get())
        engine::Tweens::MoveLocalY(cap->transform(), kPressedY, kStrokeSeconds)
            .SetLink(*this)
            .OnComplete([this] { OnPressComplete(); });
    else
        OnPressComplete();  // no cap to move: the press is over at once
    if (auto* machine = sentenceMachine.Get()) machine->AppendWord(word);
}

void WordButton::OnPressComplete() {
    if (engine::GameObject* cap = buttonCap.Get())
        engine::Tweens::MoveLocalY(cap->transform(), kRestY, kStrokeSeconds).SetLink(*this);
    gameObject().SetLayer(kUsableLayer);
}

void WordButton::ShowText(engine::Label& label) {
    label.SetColor(engine::Color::White());
    label.SetText("Press");
}

void WordButton::Highlight(bool state) {
    if (auto* outline = outlineHighlight.Get()) outline->SetOn(state);
}

void WordButton::Reflect(engine::TypeBuilder<WordButton>& type) {
    type.Field("word", &WordButton::word);
    type.Method("Interact", &WordButton::Interact);
}

ENGINE_REGISTER_TYPE(WordButton)
