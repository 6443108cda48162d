/*
 * Turns what the view ray detects and the input keys into actions. Each frame Update stops early
 * if the game is paused, then handles the usable detected objects, the drop key and the pause key
 * in that order. It keeps no record of the held item and asks Item::Held each time. LoseDetection
 * clears the prompt and outline that Update left behind.
 */
#include "interaction/interactions_manager.h"

#include "game/game_manager.h"
#include "game/player_manager.h"
#include "interaction/item.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/world.h"
#include "platform/sensors/ray_sensor.h"
#include "platform/ui/label.h"

engine::Ref<InteractionsManager> InteractionsManager::instance_;

void InteractionsManager::Awake() {
    instance_ = this;
}

void InteractionsManager::Update() {
    GameManager* game = GameManager::Instance();
    if (game && game->IsPaused()) return;

    PlayerManager* pm = PlayerManager::Instance();
    engine::RaySensor* ray = pm ? pm->RaySensor() : nullptr;
    if (ray) {
        // Read once before the loop, so one click uses every usable object detected in that frame.
        bool use = engine::Input::GetKeyDown(engine::KeyCode::Mouse0);
        // The view ray's list is refreshed after physics, so it holds still while objects are
        // used; an entry whose object was destroyed since reads null.
        const auto& detected = ray->detections();
        for (size_t i = 0; i < detected.size(); ++i) {
            engine::GameObject* object = detected[i];
            if (!object) continue;
            auto* interactable = object->GetComponent<Interfaces::IInteractable>();
            if (!interactable) continue;
            // The last usable object in the list wins: with A then B, both are outlined, but the
            // label and currentInteractable end up with B.
            currentInteractable = interactable;
            interactable->Highlight(true);
            if (engine::Label* label = interactText.Get()) interactable->ShowText(*label);
            // Comes after the outline and prompt: Item::Interact turns its outline off, which a
            // later Highlight(true) would undo.
            if (use) interactable->Interact();
        }
    }

    // The hands: the drop input lets go of the held item.
    if (engine::Input::GetKeyDown(engine::KeyCode::C)) DropItem(false);

    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && game) game->PauseResumeGame();
}

Item* InteractionsManager::EquippedItem() const {
    return Item::Held();
}

void InteractionsManager::DropItem(bool destroy) {
    Item* item = EquippedItem();
    if (!item) return;
    if (destroy)
        engine::Destroy(item->gameObject());
    else
        item->Drop();
}

void InteractionsManager::LoseDetection() {
    // The reference is not cleared, so CurrentInteractable() keeps returning this object until
    // another is detected or it is destroyed.
    if (auto* current = currentInteractable.Get()) current->Highlight(false);
    if (engine::Label* label = interactText.Get()) label->SetText("");
}

void InteractionsManager::Reflect(engine::TypeBuilder<InteractionsManager>& type) {
    type.Field("interactText", &InteractionsManager::interactText);
    type.Method("LoseDetection", &InteractionsManager::LoseDetection);
    type.Method("DropItem", &InteractionsManager::DropItem);
}

ENGINE_REGISTER_TYPE(InteractionsManager)
