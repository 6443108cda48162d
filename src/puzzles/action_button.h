// action_button.h — a key of the sentence machine that submits the sentence or deletes its
// last word.
#pragma once

#include "puzzles/machine_key.h"

class ActionButton : public MachineKey {
public:
    bool isForward = false;  // true submits the sentence, false deletes its last word

    ActionButton() : MachineKey(0.053f, 0.084f) {}
    static void Reflect(engine::TypeBuilder<ActionButton>& type);

private:
    void Pressed(SentenceMachine& machine) override;
};
