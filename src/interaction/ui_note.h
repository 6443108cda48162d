// ui_note.h — one note's picture on the notes canvas, found by the note's name. Hidden until the
// notes manager shows it.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class Image;
}

class UiNote : public engine::Component {
public:
    std::string noteName;
    engine::Image* image() const { return image_.Get(); }

    static void Reflect(engine::TypeBuilder<UiNote>& type);

private:
    void Awake() override;
    engine::Ref<engine::Image> image_;
};
