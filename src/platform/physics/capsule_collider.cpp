#include "platform/physics/capsule_collider.h"

namespace engine {

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& type) {
    // The base may not have registered itself yet (static initialisation order).
    TypeRegistry::Register<Collider>("engine::Collider");
    type.Inherit<Collider>();
    type.Field("radius", &CapsuleCollider::radius).Range(0, 10000);
    type.Field("height", &CapsuleCollider::height).Range(0, 10000);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::CapsuleCollider)
