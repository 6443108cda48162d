#include "platform/physics/box_collider.h"

namespace engine {

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& type) {
    // The base may not have registered itself yet (static initialisation order).
    TypeRegistry::Register<Collider>("engine::Collider");
    type.Inherit<Collider>();
    type.Field("size", &BoxCollider::size).Range(0, 10000);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::BoxCollider)
