// drop_button.h — keeps the phone's drop button honest: it shows faintly while the player's
// hands are empty and fully while an item is held, so a first look tells whether there is
// anything to drop. It only reads the hands (InteractionsManager::EquippedItem).
//   { "type": "DropButton" }   (beside the InteractionsManager)
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class DropButton : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<DropButton>& type);

private:
    void Update() override;
    void OnDisable() override;
};
