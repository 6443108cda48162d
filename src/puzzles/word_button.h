// word_button.h — a key of the sentence machine that adds its word to the sentence.
#pragma once

#include <string>

#include "puzzles/machine_key.h"

class WordButton : public MachineKey {
public:
    std::string word;  // added to the sentence on each press

    WordButton() : MachineKey(0.125f, 0.157f) {}
    static void Reflect(engine::TypeBuilder<WordButton>& type);

private:
    void Pressed(SentenceMachine& machine) override;
};
