/*
 * Starts a sequence at Awake that waits for the end of the frame and then writes the credit text
 * into a label found through the row's children.
 */
#include "menus/credit_row.h"

#include "platform/core/game_object.h"
#include "platform/ui/label.h"

void CreditRow::Awake() {
    StartSequence(ApplyCredit());
}

engine::Sequence CreditRow::ApplyCredit() {
    co_await engine::WaitEndOfFrame{};
    if (auto* label = gameObject().GetComponentInChildren<engine::Label>()) label->SetText(credit);
}

void CreditRow::Reflect(engine::TypeBuilder<CreditRow>& type) {
    type.Field("credit", &CreditRow::credit);
}

ENGINE_REGISTER_TYPE(CreditRow)
