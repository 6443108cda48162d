/*
 * Runs the press shared by the sentence machine's keys. Interact starts the cap down and tells the
 * machine through the virtual Pressed in the same call, without waiting for the tween. The end of
 * the downward stroke starts the cap up again and makes the key usable.
 */
#include "puzzles/machine_key.h"

#include "audio/audio_manager.h"
#include "interaction/layers.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/tween.h"
#include "platform/render/outline.h"
#include "platform/ui/label.h"
#include "puzzles/sentence_machine.h"

namespace {
constexpr float kStrokeSeconds = 0.15f;
}  // namespace

void MachineKey::Start() {
    audioSource = GetComponent<engine::AudioSource>();
    outlineHighlight = GetComponent<engine::Outline>();
    engine::Transform& self = transform();
    buttonCap = self.childCount() > 0 ? &self.GetChild(0)->gameObject() : nullptr;
    sentenceMachine = GetComponentInParent<SentenceMachine>();
}

void MachineKey::Interact() {
    // Must come before the branch below: a key without a cap calls OnPressComplete at once, and
    // setting this layer afterwards would leave the key unusable.
    gameObject().SetLayer(Layers::kOrdinary);
    Audio::PlayOn("Button Press", audioSource.Get());
    if (engine::GameObject* cap = buttonCap.Get())
        engine::Tweens::MoveLocalY(cap->transform(), pressedY_, kStrokeSeconds)
            .SetLink(*this)
            .OnComplete([this] { OnPressComplete(); });
    else
        OnPressComplete();  // no cap to move: the press is over at once
    if (auto* machine = sentenceMachine.Get()) Pressed(*machine);
}

void MachineKey::OnPressComplete() {
    if (engine::GameObject* cap = buttonCap.Get())
        engine::Tweens::MoveLocalY(cap->transform(), restY_, kStrokeSeconds).SetLink(*this);
    // Set as the rise starts, so the key is blocked for 0.15 s, not 0.3.
    gameObject().SetLayer(Layers::kUsable);
}

void MachineKey::ShowText(engine::Label& label) {
    label.SetColor(engine::Color::White());
    label.SetText("Press");
}

void MachineKey::Highlight(bool state) {
    if (auto* outline = outlineHighlight.Get()) outline->SetOn(state);
}
