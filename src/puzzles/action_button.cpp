/*
 * Hands its fixed choice, submit or delete, to the sentence machine each time MachineKey runs a
 * press.
 */
#include "puzzles/action_button.h"

#include "puzzles/sentence_machine.h"

void ActionButton::Pressed(SentenceMachine& machine) {
    machine.Action(isForward);
}

void ActionButton::Reflect(engine::TypeBuilder<ActionButton>& type) {
    type.Field("isForward", &ActionButton::isForward);
    type.Method("Interact", &ActionButton::Interact);
}

ENGINE_REGISTER_TYPE(ActionButton)
