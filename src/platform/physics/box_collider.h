// box_collider.h — an oriented box of `size` (full extents) around `center`, in the object's
// local space.
#pragma once

#include "platform/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vector3 size{1, 1, 1};

    Shape shape() const override { return BaseShape(Shape::Kind::Box, size); }
    static void Reflect(TypeBuilder<BoxCollider>& type);
};

}  // namespace engine
