/*
 * Opens a cell door once every listed dialer reports a match. The insertion slot calls
 * ActivateDialer to bring in the missing drum, and each drum calls CheckSequence when its turn
 * ends. A full match beeps and lights the bulb at once, while a coroutine waits before it moves
 * the door.
 */
#include "puzzles/word_dialer.h"

#include "audio/audio_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/tween.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "puzzles/dialer.h"

namespace {
constexpr float kDoorDelaySeconds = 1.5f;
constexpr float kDoorOpenX = 3.36f;
constexpr float kDoorSlideSeconds = 1.85f;
constexpr const char* kGlow = "_EMISSION";

// A missing renderer gives null, which both callers test before switching the glow keyword.
engine::Material* BulbMaterial(engine::MeshRenderer* bulb) {
    return bulb ? bulb->MaterialAt(0) : nullptr;
}
}  // namespace

void WordDialer::Start() {
    if (engine::GameObject* slot = insertionPointObject.Get()) {
        insertionPointCollider = slot->GetComponent<engine::BoxCollider>();
        insertionPointAudio = slot->GetComponent<engine::AudioSource>();
    }
    // Starts the bulb dark, whatever the material was saved with; a full match lights it.
    if (engine::Material* glow = BulbMaterial(lightBulbRenderer.Get())) glow->DisableKeyword(kGlow);
}

void WordDialer::ActivateDialer() {
    if (engine::GameObject* missing = disabledDialer.Get()) missing->SetActive(true);
    // Closes the slot to hits and drops its standing outline as the drum appears.
    if (auto* collider = insertionPointCollider.Get()) collider->SetEnabled(false);
    if (auto* outline = insertionPointHighlight.Get()) outline->SetOn(false);
}

void WordDialer::CheckSequence() {
    // The first dialer that is missing or unmatched ends the check, so order in the list does not
    // matter. The stored flag is read as it is, without looking at whether the drum is active.
    for (const engine::Ref<Dialer>& ref : dialers) {
        const Dialer* dialer = ref.Get();
        if (!dialer || !dialer->isMatched) return;  // a dialer gone from the machine cannot match
    }
    Audio::PlayOn("Beep Success", insertionPointAudio.Get());
    if (engine::Material* glow = BulbMaterial(lightBulbRenderer.Get())) glow->EnableKeyword(kGlow);
    // The call does not wait for the door: that starts to move 1.5 s later and, with a slide of
    // 1.85 s, stands open about 3.35 s after the match.
    StartSequence(OpenCellDoor());
}

engine::Sequence WordDialer::OpenCellDoor() {
    co_await engine::WaitSeconds{kDoorDelaySeconds};
    // Looked up after the pause, so no raw pointer is held across it.
    engine::GameObject* cellDoor = door.Get();
    if (!cellDoor) co_return;
    engine::Tweens::MoveLocalX(cellDoor->transform(), kDoorOpenX, kDoorSlideSeconds);
    Audio::PlayOn("Cell Door", cellDoor->GetComponent<engine::AudioSource>());
}

void WordDialer::Reflect(engine::TypeBuilder<WordDialer>& type) {
    type.Field("dialers", &WordDialer::dialers);
    type.Field("insertionPointHighlight", &WordDialer::insertionPointHighlight);
    type.Field("disabledDialer", &WordDialer::disabledDialer);
    type.Field("insertionPointObject", &WordDialer::insertionPointObject);
    type.Field("lightBulbRenderer", &WordDialer::lightBulbRenderer);
    type.Field("door", &WordDialer::door);
    type.Method("ActivateDialer", &WordDialer::ActivateDialer);
    type.Method("CheckSequence", &WordDialer::CheckSequence);
}

ENGINE_REGISTER_TYPE(WordDialer)
