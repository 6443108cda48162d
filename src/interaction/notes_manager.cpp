/*
 * Open switches the canvas on, finds the picture by exact name and only then stops the player,
 * frees the cursor and sets the time scale to 0; Close reverses these steps. openNoteImage carries
 * the shown picture from one call to the other. Callers reach both through the instance that Awake
 * records.
 */
#include "interaction/notes_manager.h"

#include "game/game_manager.h"
#include "game/player_manager.h"
#include "interaction/ui_note.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"

engine::Ref<NotesManager> NotesManager::instance_;

void NotesManager::Awake() {
    instance_ = this;
}

void NotesManager::Open(const std::string& noteName) {
    if (auto* game = GameManager::Instance()) game->_cantPause = true;
    if (auto* c = canvas.Get()) c->SetEnabled(true);
    UiNote* found = nullptr;
    // The first match wins, so a second entry with the same name is not reached; empty references
    // are skipped.
    for (auto& ui : uiNotes)
        if (ui && ui->noteName == noteName) {
            found = ui.Get();
            break;
        }
    if (!found || !found->image()) {
        // A note without a picture would leave the game frozen on an empty canvas: undo at once.
        engine::Log::Warning("notes: no picture named '" + noteName + "' on the notes canvas");
        // Undoes the canvas and the pause block set above. The other steps of Close set the normal
        // playing state, which this call has not left yet.
        Close();
        return;
    }
    openNoteImage = found->image();
    openNoteImage->SetEnabled(true);
    if (auto* pm = PlayerManager::Instance()) pm->ChangeState(false);
    engine::Cursor::SetVisible(true);
    engine::Cursor::SetLockState(engine::CursorLockMode::None);
    engine::Time::SetTimeScale(0);
}

// Writes fixed playing values, such as a locked cursor and time scale 1, instead of restoring what
// was set before Open.
void NotesManager::Close() {
    if (auto* c = canvas.Get()) c->SetEnabled(false);
    if (auto* image = openNoteImage.Get()) image->SetEnabled(false);
    if (auto* game = GameManager::Instance()) game->_cantPause = false;
    if (auto* pm = PlayerManager::Instance()) pm->ChangeState(true);
    engine::Cursor::SetVisible(false);
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    engine::Time::SetTimeScale(1);
}

void NotesManager::Reflect(engine::TypeBuilder<NotesManager>& type) {
    type.Field("uiNotes", &NotesManager::uiNotes);
    type.Field("canvas", &NotesManager::canvas);
    type.Method("Open", &NotesManager::Open);
    type.Method("Close", &NotesManager::Close);
}

ENGINE_REGISTER_TYPE(NotesManager)
