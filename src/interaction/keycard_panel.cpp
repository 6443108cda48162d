/*
 * Ties the finale to an equipped item whose name is exactly "Keycard". The same check is made
 * afresh for the prompt in ShowText and for the action in Interact, so both follow what is in hand
 * at that moment.
 */
#include "interaction/keycard_panel.h"

#include "interaction/interactions_manager.h"
#include "interaction/item.h"
#include "interaction/layers.h"
#include "platform/core/game_object.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/render/outline.h"
#include "platform/ui/label.h"

void KeycardPanel::Start() {
    outlineHighlight = GetComponent<engine::Outline>();
}

bool KeycardPanel::HoldsKeycard() const {
    auto* hands = InteractionsManager::Instance();
    Item* held = hands ? hands->EquippedItem() : nullptr;
    return held && held->itemName == "Keycard";
}

void KeycardPanel::Interact() {
    if (!HoldsKeycard()) return;
    // The view ray does not report this layer, so the panel cannot be targeted again once the card
    // is spent.
    gameObject().SetLayer(Layers::kOrdinary);
    // HoldsKeycard has just returned true, which needs a live manager, so no null check is made
    // here.
    InteractionsManager::Instance()->DropItem(true);
    if (auto* finale = finaleDirector.Get()) finale->Play();
}

void KeycardPanel::ShowText(engine::Label& interactText) {
    if (HoldsKeycard()) {
        interactText.SetColor(engine::Color::White());
        interactText.SetText("Use");
    } else {
        interactText.SetColor(engine::Color::Red());
        interactText.SetText("Needs Keycard");
    }
}

void KeycardPanel::Highlight(bool state) {
    if (auto* outline = outlineHighlight.Get()) outline->SetOn(state);
}

void KeycardPanel::Reflect(engine::TypeBuilder<KeycardPanel>& type) {
    type.Field("finaleDirector", &KeycardPanel::finaleDirector);
    type.Method("Interact", &KeycardPanel::Interact);
}

ENGINE_REGISTER_TYPE(KeycardPanel)
