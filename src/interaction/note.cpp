/*
 * Passes the note's name to the notes manager when used; the manager finds the picture by that
 * name, so this component holds none itself.
 */
#include "interaction/note.h"

#include "interaction/notes_manager.h"
#include "platform/core/game_object.h"
#include "platform/render/outline.h"
#include "platform/ui/label.h"

void Note::Start() {
    outlineHighlight = GetComponent<engine::Outline>();
}

void Note::Interact() {
    // Without a notes manager, using the note does nothing.
    if (auto* notes = NotesManager::Instance()) notes->Open(noteName);
}

void Note::ShowText(engine::Label& text) {
    text.SetColor(engine::Color::White());
    text.SetText("Open");
}

void Note::Highlight(bool state) {
    if (auto* outline = outlineHighlight.Get()) outline->SetOn(state);
}

void Note::Reflect(engine::TypeBuilder<Note>& type) {
    type.Field("noteName", &Note::noteName);
    type.Method("Interact", &Note::Interact);
}

ENGINE_REGISTER_TYPE(Note)
