/*
 * Registers a collider with the physics backend while it is enabled and gives the concrete shapes
 * their common part. Derived classes build their Shape through BaseShape, which copies the shared
 * fields as they are at the time of the call.
 */
#include "platform/physics/collider.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const {
    // The climb starts at the collider's own object, so a body there wins over one on a parent. A
    // disabled or dying body is passed over and the search goes on upwards.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->enabled() && rb->alive())
                return rb;
    return nullptr;
}

Collider::Shape Collider::BaseShape(Shape::Kind kind, const Vector3& size) const {
    Shape s;
    s.kind = kind;
    s.center = center;
    s.size = size;
    s.isTrigger = isTrigger;
    s.bounciness = bounciness;
    s.friction = friction;
    return s;
}

void Collider::OnEnable() {
    gameObject().world().GetFacility<PhysicsWorld>().backend().AddCollider(*this);
}

void Collider::OnDisable() {
    if (auto* physics = gameObject().world().FindFacility<PhysicsWorld>())
        physics->backend().RemoveCollider(*this);
}

void Collider::Reflect(TypeBuilder<Collider>& type) {
    type.Field("isTrigger", &Collider::isTrigger);
    type.Field("center", &Collider::center);
    type.Field("bounciness", &Collider::bounciness).Range(0, 1);
    type.Field("friction", &Collider::friction).Range(0, 10);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::Collider)
