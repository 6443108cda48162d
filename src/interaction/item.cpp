/*
 * Carrying is expressed through the object tree alone: an item counts as held because it sits
 * under the player's head, and Held looks it up there. Interact switches off physics and
 * colliders, releases the other item and attaches this one; Drop turns them on again and detaches
 * it. Both use references cached in Start. Landing on the floor is handled separately by
 * OnCollisionEnter.
 */
#include "interaction/item.h"

#include "audio/audio_manager.h"
#include "game/player_manager.h"
#include "interaction/layers.h"
#include "noise/noise_maker.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/ui/label.h"

void Item::Start() {
    outlineHighlight = GetComponent<engine::Outline>();
    rigidBody = GetComponent<engine::Rigidbody>();
    std::vector<engine::Collider*> found;
    gameObject().GetComponentsInChildren(found);
    colliders.assign(found.begin(), found.end());
    audioSource = GetComponent<engine::AudioSource>();
    noiseMaker = GetComponentInChildren<NoiseMaker>();
}

Item* Item::Held() {
    PlayerManager* pm = PlayerManager::Instance();
    engine::Transform* head = pm ? pm->PlayerHead() : nullptr;
    return head ? head->gameObject().GetComponentInChildren<Item>() : nullptr;
}

void Item::SetRendererLayers(int layer) {
    std::vector<engine::MeshRenderer*> renderers;
    // Inactive parts are included so that they are on the right layer if shown later.
    gameObject().GetComponentsInChildren(renderers, /*includeInactive=*/true);
    for (engine::MeshRenderer* r : renderers) r->gameObject().SetLayer(layer);
}

void Item::Interact() {
    if (auto* sounds = Audio::AudioManager::Instance()) sounds->Play("Pickup");
    SetRendererLayers(Layers::kHeldItem);
    // Kinematic and without colliders, the item follows the head instead of falling or bumping
    // into things.
    if (auto* rb = rigidBody.Get()) rb->SetKinematic(true);
    for (auto& c : colliders)
        if (c) c->SetEnabled(false);
    // Must run before SetParent below; afterwards Held could find this item and drop it straight
    // away.
    if (Item* held = Held()) held->Drop();  // one item at a time: the hands let go of the other
    if (auto* pm = PlayerManager::Instance(); pm && pm->PlayerHead()) {
        transform().SetParent(pm->PlayerHead());
        transform().SetLocalPosition(position);
        transform().SetLocalEulerAngles(vectorAngle);
    }
    if (auto* outline = outlineHighlight.Get()) outline->SetOn(false);
}

void Item::Drop() {
    if (auto* rb = rigidBody.Get()) rb->SetKinematic(false);
    for (auto& c : colliders)
        if (c) c->SetEnabled(true);
    // Keeping the world pose makes the item fall from where it was held.
    transform().SetParent(nullptr, /*keepWorldPose=*/true);
    if (auto* outline = outlineHighlight.Get()) outline->SetOn(true);
    SetRendererLayers(Layers::kUsable);
}

void Item::ShowText(engine::Label& text) {
    // The label is shared, and another object may have left its own colour on it.
    text.SetColor(engine::Color::White());
    text.SetText(itemName);
}

void Item::Highlight(bool state) {
    if (auto* outline = outlineHighlight.Get()) outline->SetOn(state);
}

void Item::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.gameObject || collision.gameObject->layer() != Layers::kFloor) return;
    if (hasLanded_) {
        Audio::PlayOn(dropSoundClip, audioSource.Get());
        if (auto* noise = noiseMaker.Get()) noise->TriggerNoise();
    }
    // Never reset, so every later floor contact sounds, bounces included.
    hasLanded_ = true;
}

void Item::Reflect(engine::TypeBuilder<Item>& type) {
    type.Field("itemName", &Item::itemName);
    type.Field("dropSoundClip", &Item::dropSoundClip);
    type.Field("position", &Item::position);
    type.Field("vectorAngle", &Item::vectorAngle);
    type.Method("Interact", &Item::Interact);
    type.Method("Drop", &Item::Drop);
}

ENGINE_REGISTER_TYPE(Item)
