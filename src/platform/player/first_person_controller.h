// first_person_controller.h — walks the player's capsule over the physics world from the move
// axes: x strafes, y goes forward along the body's facing (flattened, so looking down does not
// slow the walk). The capsule is a dynamic body with its rotation frozen, so walls stop it and it
// slides along them; gravity keeps it on the floor. Switched with the component's enabled flag:
// disabled, it stops walking (falling goes on).
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class Rigidbody;

class FirstPersonController : public Component {
public:
    float walkSpeed = 2.2f;   // metres per second at full stick
    float acceleration = 18;  // metres per second squared towards the wanted speed

    // The horizontal velocity the controller asks for now (world space).
    Vector3 wantedVelocity() const { return wanted_; }
    static void Reflect(TypeBuilder<FirstPersonController>& type);

private:
    void Awake() override;
    void OnDisable() override;
    void Update() override;

    Ref<Rigidbody> body_;
    Vector3 wanted_{0, 0, 0};
};

}  // namespace engine
