/*
 * Forwards motion calls to the physics backend while the component is enabled. OnEnable stores the
 * world's physics and registers the body, OnDisable undoes both, and the stored pointer tells the
 * other methods whether there is a body to act on. Without one, velocities read as zero, and new
 * velocities, forces and impulses are dropped rather than kept for later.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/physics_world.h"

namespace engine {

Vector3 Rigidbody::velocity() const {
    return physics_ ? physics_->backend().Velocity(*this) : Vector3(0);
}
void Rigidbody::SetVelocity(const Vector3& v) {
    if (physics_) physics_->backend().SetVelocity(*this, v);
}
Vector3 Rigidbody::angularVelocity() const {
    return physics_ ? physics_->backend().AngularVelocity(*this) : Vector3(0);
}
void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (physics_) physics_->backend().SetAngularVelocity(*this, w);
}
void Rigidbody::AddForce(const Vector3& force) {
    if (physics_) physics_->backend().AddForce(*this, force);
}
void Rigidbody::AddImpulse(const Vector3& impulse) {
    if (physics_) physics_->backend().AddImpulse(*this, impulse);
}
void Rigidbody::SetKinematic(bool kinematic) {
    // The field changes even while there is no registered body. It is set before the backend call,
    // which is handed only the rigidbody and not the new value.
    isKinematic = kinematic;
    if (physics_) physics_->backend().ApplyKinematic(*this);
}
bool Rigidbody::isAwake() const {
    // A body that is not registered counts as not awake.
    return physics_ && physics_->backend().IsAwake(*this);
}

void Rigidbody::OnEnable() {
    physics_ = &gameObject().world().GetFacility<PhysicsWorld>();
    physics_->backend().AddRigidbody(*this);
}

void Rigidbody::OnDisable() {
    // Removal goes through the pointer, so it is cleared afterwards.
    if (physics_) physics_->backend().RemoveRigidbody(*this);
    physics_ = nullptr;
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& type) {
    type.Field("mass", &Rigidbody::mass).Range(0.0001, 100000);
    type.Field("isKinematic", &Rigidbody::isKinematic);
    type.Field("useGravity", &Rigidbody::useGravity);
    type.Field("freezeRotation", &Rigidbody::freezeRotation);
    type.Field("drag", &Rigidbody::drag).Range(0, 1000);
    type.Field("angularDrag", &Rigidbody::angularDrag).Range(0, 1000);
    type.Method("SetKinematic", &Rigidbody::SetKinematic);
    type.Method("SetVelocity", &Rigidbody::SetVelocity);
    type.Method("AddImpulse", &Rigidbody::AddImpulse);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::Rigidbody)
