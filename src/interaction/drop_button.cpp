/*
 * Copies whether the hands hold something into the world's touch controls each frame, and puts the
 * flag back to true when disabled.
 */
#include "interaction/drop_button.h"

#include "interaction/interactions_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/touch_controls.h"

void DropButton::Update() {
    const InteractionsManager* hands = InteractionsManager::Instance();
    // A missing InteractionsManager counts as empty hands.
    engine::TouchControls::Of(gameObject().world()).dropReady =
        hands && hands->EquippedItem() != nullptr;
}

void DropButton::OnDisable() {
    // Whoever draws the controls next (another scene) starts from a plain button.
    engine::TouchControls::Of(gameObject().world()).dropReady = true;
}

void DropButton::Reflect(engine::TypeBuilder<DropButton>&) {}

ENGINE_REGISTER_TYPE(DropButton)
