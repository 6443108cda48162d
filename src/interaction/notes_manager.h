// notes_manager.h — shows a note's picture on the notes canvas and freezes the game while it is
// read: time stands still, the player cannot move or look, the cursor is free, pausing is
// blocked. Sounds go on. The canvas carries the control bound to Close.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class Canvas;
class Image;
}  // namespace engine
class UiNote;

class NotesManager : public engine::Component {
public:
    std::vector<engine::Ref<UiNote>> uiNotes;
    engine::Ref<engine::Canvas> canvas;

    static NotesManager* Instance() { return instance_.Get(); }
    void Open(const std::string& noteName);
    void Close();

    static void Reflect(engine::TypeBuilder<NotesManager>& type);

private:
    void Awake() override;

    static engine::Ref<NotesManager> instance_;
    engine::Ref<engine::Image> openNoteImage;
};
