// capsule_collider.h — a capsule along the local Y axis around `center`: `height` is the full
// height, caps included (never less than the diameter); the radius scales with the larger of
// the X and Z scales, the height with the Y scale.
#pragma once

#include "platform/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;

    Shape shape() const override { return BaseShape(Shape::Kind::Capsule, {radius, height, 0}); }
    static void Reflect(TypeBuilder<CapsuleCollider>& type);
};

}  // namespace engine
