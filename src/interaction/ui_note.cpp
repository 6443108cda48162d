/*
 * Looks up the Image on its own object at Awake, for image() to return.
 */
#include "interaction/ui_note.h"

#include "platform/core/game_object.h"
#include "platform/ui/image.h"

void UiNote::Awake() {
    image_ = GetComponent<engine::Image>();
}

void UiNote::Reflect(engine::TypeBuilder<UiNote>& type) {
    type.Field("noteName", &UiNote::noteName);
}

ENGINE_REGISTER_TYPE(UiNote)
