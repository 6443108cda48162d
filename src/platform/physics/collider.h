// collider.h — the shape of an object for physics: contacts, triggers and ray and sphere
// queries. The enabled flag is the component's: a disabled collider, or one on an inactive
// object, is out of the physics world (it neither collides nor is hit by queries).
//
// A collider belongs to the nearest enabled Rigidbody on its object or an ancestor (its
// attachedRigidbody) and moves with it; without one it is static. Its layer is its object's
// layer, read when a query runs. Scale comes from the object's lossy scale.
//
// Material: bounciness 0..1 (restitution; a pair bounces with the larger of the two) and friction
// (a pair slides with the geometric mean of the two).
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
public:
    // What the physics backend builds, in the object's own (unscaled) units.
    struct Shape {
        enum class Kind { Box, Sphere, Capsule };
        Kind kind = Kind::Box;
        Vector3 center{0, 0, 0};
        Vector3 size{1, 1,
                     1};  // box: full size; sphere: (radius, -, -); capsule: (radius, height, -)
        bool isTrigger = false;
        float bounciness = 0;
        float friction = 0.6f;
        friend bool operator==(const Shape&, const Shape&) = default;
    };

    bool isTrigger = false;
    Vector3 center{0, 0, 0};
    float bounciness = 0;
    float friction = 0.6f;

    // The rigidbody this collider moves with, or null when it is static.
    Rigidbody* attachedRigidbody() const;
    virtual Shape shape() const = 0;

    static void Reflect(TypeBuilder<Collider>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
    Shape BaseShape(Shape::Kind kind, const Vector3& size) const;

private:
    int physicsSlot_ = -1;  // the backend's entry while registered
    friend class BulletWorld;
};

}  // namespace engine
