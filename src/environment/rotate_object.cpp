/*
 * Caches the transform in Awake, then turns it a little every frame from a sequence begun in
 * Start.
 */
#include "environment/rotate_object.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"

void RotateObject::Awake() {
    ownTransform = &transform();
}

void RotateObject::Start() {
    StartSequence(Spin());
}

engine::Sequence RotateObject::Spin() {
    for (;;) {
        // Scaling by the frame time keeps the speed independent of frame rate: 30 degrees per
        // second over 0.02 s turns 0.6 degrees.
        ownTransform->RotateLocal(vectorAxis, rotationSpeed * engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
}

void RotateObject::Reflect(engine::TypeBuilder<RotateObject>& type) {
    type.Field("rotationSpeed", &RotateObject::rotationSpeed);
    type.Field("vectorAxis", &RotateObject::vectorAxis);
}

ENGINE_REGISTER_TYPE(RotateObject)
