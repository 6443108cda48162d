#include "platform/physics/sphere_collider.h"

namespace engine {

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& type) {
    // The base may not have registered itself yet (static initialisation order).
    TypeRegistry::Register<Collider>("engine::Collider");
    type.Inherit<Collider>();
    type.Field("radius", &SphereCollider::radius).Range(0, 10000);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::SphereCollider)
