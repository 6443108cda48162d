/*
 * Turns a drum by one face per use and reports each finished turn to the parent WordDialer.
 * Interact takes the drum off the usable layer, starts the tween and moves the index on at once.
 * The tween's end restores the layer, works out the match and only then calls CheckSequence, which
 * reads that result.
 */
#include "puzzles/dialer.h"

#include <limits>

#include "audio/audio_manager.h"
#include "interaction/layers.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/tween.h"
#include "platform/render/outline.h"
#include "platform/ui/label.h"
#include "puzzles/word_dialer.h"

namespace {
// Six faces of 60 degrees make the full circle; the count must also equal the size of words.
constexpr int kWordCount = 6;  // faces on the drum
constexpr float kStepDegrees = 60;
constexpr float kTurnSeconds = 0.75f;
}  // namespace

void Dialer::Start() {
    audioSource = GetComponent<engine::AudioSource>();
    outlineHighlight = GetComponent<engine::Outline>();
    wordDialer = GetComponentInParent<WordDialer>();
}

void Dialer::Interact() {
    Rotate();
}

void Dialer::ShowText(engine::Label& label) {
    label.SetColor(engine::Color::White());
    label.SetText("Rotate");
}

void Dialer::Highlight(bool state) {
    if (auto* outline = outlineHighlight.Get()) outline->SetOn(state);
}

void Dialer::Disable() {
    if (auto* outline = outlineHighlight.Get()) outline->SetOn(false);
    gameObject().SetLayer(Layers::kOrdinary);
}

void Dialer::Rotate() {
    gameObject().SetLayer(Layers::kOrdinary);  // not usable again until the turn ends
    Audio::PlayOn("Dialer Rotate", audioSource.Get());
    engine::Tweens::RotateLocal(transform(), {-1, 0, 0}, kStepDegrees, kTurnSeconds)
        .SetLink(*this)
        .OnComplete([this] { OnRotationComplete(); });
    // Moves on while the drum still turns: from 5, 5 + 1 reaches 6 and wraps to 0.
    index = index + 1 >= kWordCount ? 0 : index + 1;
}

void Dialer::OnRotationComplete() {
    gameObject().SetLayer(Layers::kUsable);
    // A scene index below zero never reaches a face; it shows no word, so it matches nothing.
    bool onDrum = index >= 0 && index < static_cast<int>(words.size());
    // The range test comes first, so words is never read out of bounds.
    isMatched = onDrum && words[index] == targetWord;
    if (auto* machine = wordDialer.Get()) machine->CheckSequence();
}

void Dialer::Reflect(engine::TypeBuilder<Dialer>& type) {
    type.Field("targetWord", &Dialer::targetWord);
    type.Field("index", &Dialer::index).Range(0, std::numeric_limits<int>::max());
    type.Field("isMatched", &Dialer::isMatched);
    type.Method("Interact", &Dialer::Interact);
    type.Method("Disable", &Dialer::Disable);
}

ENGINE_REGISTER_TYPE(Dialer)
