/*
 * Turns the move axes into a horizontal velocity for the Rigidbody on the same object, which the
 * physics then moves. Awake finds the body that the other methods use, and Update steers its
 * current velocity towards the wanted one. The vertical part is written back as read, so gravity
 * keeps its effect.
 */
#include "platform/player/first_person_controller.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"

namespace engine {

void FirstPersonController::Awake() {
    body_ = GetComponent<Rigidbody>();
    if (Rigidbody* rb = body_.Get()) rb->freezeRotation = true;
}

void FirstPersonController::OnDisable() {
    wanted_ = {0, 0, 0};
    if (Rigidbody* rb = body_.Get(); rb && !rb->isKinematic) {
        Vector3 v = rb->velocity();
        rb->SetVelocity({0, v.y, 0});
    }
}

void FirstPersonController::Update() {
    Rigidbody* rb = body_.Get();
    if (!rb) return;
    Vector2 move = Input::moveAxis();
    // A diagonal of (1, 1) has length 1.41 and would walk faster than walkSpeed; shorter input
    // keeps its length for slow walking.
    if (glm::length(move) > 1) move = glm::normalize(move);
    Vector3 forward = transform().forward();
    forward.y = 0;
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : Vector3(0, 0, -1);
    Vector3 right(-forward.z, 0, forward.x);
    wanted_ = (right * move.x + forward * move.y) * walkSpeed;

    Vector3 v = rb->velocity();
    Vector3 horizontal(v.x, 0, v.z);
    Vector3 delta = wanted_ - horizontal;
    float maxStep = acceleration * Time::deltaTime();
    // At 60 updates a second the default step is 18 / 60 = 0.3 m/s, so reaching 2.2 from rest
    // takes eight updates.
    if (glm::length(delta) > maxStep && maxStep > 0) delta = glm::normalize(delta) * maxStep;
    if (maxStep <= 0) delta = {0, 0, 0};  // paused: nothing moves
    horizontal += delta;
    rb->SetVelocity({horizontal.x, v.y, horizontal.z});
}

void FirstPersonController::Reflect(TypeBuilder<FirstPersonController>& type) {
    type.Requires<Rigidbody>();
    type.Field("walkSpeed", &FirstPersonController::walkSpeed).Range(0, 20);
    type.Field("acceleration", &FirstPersonController::acceleration).Range(0, 200);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::FirstPersonController)
