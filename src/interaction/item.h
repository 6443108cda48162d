// item.h — something the player can carry. Using it picks it up to a fixed pose under the head;
// it stays there until it is dropped, swapped for another item, consumed by something that needs
// it, or shaken loose when the player is caught. A dropped item that lands on a floor (layer 20)
// sounds and makes a noise — except the very first floor contact of its life, which only arms it.
#pragma once

#include <string>
#include <vector>

#include "interaction/i_interactable.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioSource;
class Collider;
class Outline;
class Rigidbody;
}  // namespace engine
class NoiseMaker;

class Item : public engine::Component, public Interfaces::IInteractable {
public:
    std::string itemName;
    std::string dropSoundClip;
    engine::Vector3 position{0, 0, 0};     // local position while held, under the head
    engine::Vector3 vectorAngle{0, 0, 0};  // local Euler angles while held

    void Interact() override;
    void Drop();
    void ShowText(engine::Label& text) override;
    void Highlight(bool state) override;
    bool hasLanded() const { return hasLanded_; }

    // The item in the player's hands: the first Item under the player's head (head first, then
    // its active descendants), or null.
    static Item* Held();

    static void Reflect(engine::TypeBuilder<Item>& type);

private:
    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void SetRendererLayers(int layer);

    engine::Ref<engine::Outline> outlineHighlight;
    engine::Ref<engine::Rigidbody> rigidBody;
    std::vector<engine::Ref<engine::Collider>> colliders;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<NoiseMaker> noiseMaker;
    bool hasLanded_ = false;
};
