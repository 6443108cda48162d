/*
 * Drives a door along one path: Interact calls ChangeState, which either rattles a locked door or
 * flips isOpen_ and starts a swing, and OnSwingEnd finishes it. EnemyOpen can join that path at
 * Open. The collider is off from the start of a swing until OnSwingEnd turns it on again.
 */
#include "interaction/door.h"

#include "audio/audio_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/tween.h"
#include "platform/physics/box_collider.h"
#include "platform/ui/label.h"

namespace {
constexpr float kSwingSeconds = 1.0f;
constexpr float kRattleDepth = -0.0075f;
constexpr float kRattleSeconds = 0.125f;
}  // namespace

void Door::Start() {
    boxCollider = GetComponent<engine::BoxCollider>();
    audioSource = GetComponentInParent<engine::AudioSource>();
    hinge = transform().parent();
}

void Door::Interact() {
    ChangeState();
}

void Door::ShowText(engine::Label& text) {
    text.SetText(isOpen_ ? "Close" : "Open");
}

void Door::ChangeState() {
    if (isLocked) {
        Audio::PlayOn("Door Budge", audioSource.Get());
        Rattle();
        return;
    }
    bool wasOpen = isOpen_;
    // Flipped before the swing: OnSwingEnd reads it to tell a closing from an opening, and with no
    // hinge that runs inside the Swing call.
    isOpen_ = !isOpen_;
    if (wasOpen)
        Close();
    else
        Open();
}

void Door::Rattle() {
    if (!hinge) return;
    engine::Transform* h = hinge;
    engine::Tweens::MoveLocalY(*h, kRattleDepth, kRattleSeconds).SetLink(*this).OnComplete([h] {
        // Returns to local height 0, so the hinge must rest there. Down and back take 0.125 s
        // each, a quarter of a second in all.
        engine::Tweens::MoveLocalY(*h, 0, kRattleSeconds);
    });
}

void Door::Open() {
    Swing(angle, "Door Open");
}

void Door::Close() {
    // Turns back by the opposite amount: an angle of 90 opens by 90 and closes by -90, so angle
    // must not change while the door is open.
    Swing(-angle, "Door Close");
}

void Door::Swing(float degrees, const char* sound) {
    if (hinge)
        engine::Tweens::RotateLocal(*hinge, {0, -1, 0}, degrees, kSwingSeconds)
            .SetLink(*this)
            .OnComplete([this] { OnSwingEnd(); });
    Audio::PlayOn(sound, audioSource.Get());
    if (auto* c = boxCollider.Get()) c->SetEnabled(false);
    if (!hinge) OnSwingEnd();  // nothing to turn: the swing is over at once
}

void Door::OnSwingEnd() {
    if (auto* c = boxCollider.Get()) c->SetEnabled(true);
    if (!isOpen_) Audio::PlayOn("Door Shut", audioSource.Get());
}

void Door::EnemyOpen(bool isOnPatrol) {
    // An open or locked door is left alone, so repeated calls start no second swing.
    if (isLocked || isOpen_) return;
    isOpen_ = true;
    if (!isOnPatrol) Open();
}

void Door::Reflect(engine::TypeBuilder<Door>& type) {
    type.Field("angle", &Door::angle).Range(-360, 360);
    type.Field("isLocked", &Door::isLocked);
    type.Method("Interact", &Door::Interact);
    type.Method("EnemyOpen", &Door::EnemyOpen);
}

ENGINE_REGISTER_TYPE(Door)
