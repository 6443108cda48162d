// sphere_collider.h — a sphere of `radius` around `center`; a non-uniform scale uses its
// largest axis.
#pragma once

#include "platform/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    Shape shape() const override { return BaseShape(Shape::Kind::Sphere, {radius, 0, 0}); }
    static void Reflect(TypeBuilder<SphereCollider>& type);
};

}  // namespace engine
