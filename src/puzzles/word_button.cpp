/*
 * Passes its configured word to the sentence machine each time MachineKey runs a press, up to the
 * machine's limit.
 */
#include "puzzles/word_button.h"

#include "puzzles/sentence_machine.h"

void WordButton::Pressed(SentenceMachine& machine) {
    machine.AppendWord(word);
}

void WordButton::Reflect(engine::TypeBuilder<WordButton>& type) {
    type.Field("word", &WordButton::word);
    type.Method("Interact", &WordButton::Interact);
}

ENGINE_REGISTER_TYPE(WordButton)
