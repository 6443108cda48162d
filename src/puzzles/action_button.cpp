#include "puzzles/action_button.h"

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
constexpr float kPressedY = 0.053f;  // the cap's local heights
constexpr float kRestY = 0.084f;
constexpr float kStrokeSeconds = 0.15f;
}  // namespace

void ActionButton::Start() {
    audioSource = GetComponent<engine::AudioSource>();
    outlineHighlight = GetComponent<engine::Outline>();
    engine::Transform& self = transform();
    buttonCap = self.childCount() > 0 ? &self.GetChild(0)->gameObject() : nullptr;
    sentenceMachine = GetComponentInParent<SentenceMachine>();
}

void ActionButton::Interact() {
    gameObject().SetLayer(kIdleLayer);
    if (auto* sounds = Audio::AudioManager::Instance())
        sounds->Play("Button Press", audioSource.Get());
    if (engine::GameObject* cap = buttonCap.Get())
        engine::Tweens::MoveLocalY(cap->transform(), kPressedY, kStrokeSeconds)
            .SetLink(*this)
            .OnComplete([this] { OnPressComplete(); });
    else
        OnPressComplete();  // no cap to move: the press is over at once
    if (auto* machine = sentenceMachine.Get()) machine->Action(isForward);
}

void ActionButton::OnPressComplete() {
    if (engine::GameObject* cap = buttonCap.Get())
        engine::Tweens::MoveLocalY(cap->transform(), kRestY, kStrokeSeconds).SetLink(*this);
    gameObject().SetLayer(kUsableLayer);
}

void ActionButton::ShowText(engine::Label& label) {
    label.SetColor(engine::Color::White());
    label.SetText("Press");
}

void ActionButton::Highlight(bool state) {
    if (auto* outline = outlineHighlight.Get()) outline->SetOn(state);
}

void ActionButton::Reflect(engine::TypeBuilder<ActionButton>& type) {
    type.Field("isForward", &ActionButton::isForward);
    type.Method("Interact", &ActionButton::Interact);
}

ENGINE_REGISTER_TYPE(ActionButton)
