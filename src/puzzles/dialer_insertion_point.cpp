/*
 * Lets the player spend a held item named "Dialer" on the parent machine's empty slot. Interact
 * and ShowText both ask HoldsDialer, so the prompt agrees with what a use will do.
 */
#include "puzzles/dialer_insertion_point.h"

#include "audio/audio_manager.h"
#include "interaction/interactions_manager.h"
#include "interaction/item.h"
#include "interaction/layers.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/ui/label.h"
#include "puzzles/word_dialer.h"

namespace {}

void DialerInsertionPoint::Start() {
    wordDialer = GetComponentInParent<WordDialer>();
    audioSource = GetComponent<engine::AudioSource>();
}

bool DialerInsertionPoint::HoldsDialer() const {
    // No manager and empty hands both count as not holding the dialer.
    auto* hands = InteractionsManager::Instance();
    Item* held = hands ? hands->EquippedItem() : nullptr;
    return held && held->itemName == "Dialer";
}

void DialerInsertionPoint::Interact() {
    if (!HoldsDialer()) return;
    if (auto* machine = wordDialer.Get()) machine->ActivateDialer();
    // Needs no null check of its own: HoldsDialer has just returned true, which it cannot do
    // without a manager.
    InteractionsManager::Instance()->DropItem(true);
    Audio::PlayOn("Dialer Insert", audioSource.Get());
    // Nothing here puts the usable layer back, so the slot takes one dialer.
    gameObject().SetLayer(Layers::kOrdinary);
}

void DialerInsertionPoint::ShowText(engine::Label& label) {
    if (HoldsDialer()) {
        label.SetColor(engine::Color::White());
        label.SetText("Use");
    } else {
        label.SetColor(engine::Color::Red());
        label.SetText("Missing Item");
    }
}

void DialerInsertionPoint::Reflect(engine::TypeBuilder<DialerInsertionPoint>& type) {
    type.Field("wordDialer", &DialerInsertionPoint::wordDialer);
    type.Method("Interact", &DialerInsertionPoint::Interact);
}

ENGINE_REGISTER_TYPE(DialerInsertionPoint)
