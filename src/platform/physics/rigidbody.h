// rigidbody.h — makes an object move under physics. Its body is built from the colliders of its
// object and of its descendants that have no rigidbody of their own, so an item made of several
// parts is one body. The centre of mass is the object's origin.
//
//   dynamic    gravity, forces and contacts move it; its pose is written back into its Transform
//              after every step
//   kinematic  (isKinematic) moved only by code (SetPosition, tweens, parenting); it pushes
//              dynamic bodies at the speed of the move and is never pushed
//
// Code that moves a body (any change of its Transform's world pose) teleports it before the next
// step; a dynamic body keeps its velocity. SetKinematic switches at run time without a jump:
// turning dynamic it starts at rest where it stands, turning kinematic it stops.
// drag and angularDrag make velocities decay as exp(-drag * t).
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class PhysicsWorld;

class Rigidbody : public Component {
public:
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    bool freezeRotation = false;
    float drag = 0;
    float angularDrag = 0.05f;

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(const Vector3& w);
    // Applied over the next step (newtons).
    void AddForce(const Vector3& force);
    // A change of momentum at once (newton seconds).
    void AddImpulse(const Vector3& impulse);
    void SetKinematic(bool kinematic);
    // False once the body has come to rest and the simulation let it sleep.
    bool isAwake() const;

    static void Reflect(TypeBuilder<Rigidbody>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    PhysicsWorld* physics_ = nullptr;
    int physicsBody_ = -1;  // the backend's body while registered
    friend class BulletWorld;
};

}  // namespace engine
