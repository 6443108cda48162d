// interactions_manager.h — the interaction loop: every frame, each usable object the view ray
// reports is outlined, prompted and, on the use input, used; the pause input toggles the pause.
// It also serves the player's hands (the held item).
#pragma once

#include "interaction/i_interactable.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class Label;
}
class Item;

class InteractionsManager : public engine::Component {
public:
    engine::Ref<engine::Label> interactText;

    static InteractionsManager* Instance() { return instance_.Get(); }
    // Bound to the view ray's lost-detection event in the scene.
    void LoseDetection();
    Interfaces::IInteractable* CurrentInteractable() const { return currentInteractable.Get(); }

    // The item held now (Item::Held), or null.
    Item* EquippedItem() const;
    // Consumes (destroy) or releases the held item; nothing with empty hands.
    void DropItem(bool destroy);

    static void Reflect(engine::TypeBuilder<InteractionsManager>& type);

private:
    void Awake() override;
    void Update() override;

    static engine::Ref<InteractionsManager> instance_;
    engine::Ref<Interfaces::IInteractable> currentInteractable;
};
