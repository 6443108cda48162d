#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/lightmapper.h"
#include "platform/render/outline.h"

namespace engine {

Lightmapper& Lightmapper::Get() { return World::Current().GetFacility<Lightmapper>(); }

void Outline::Reflect(TypeBuilder<Outline>& type) {
    type.Field("color", &Outline::color).Range(0, 1);
    type.Field("width", &Outline::width).Range(0, 32);
}

void Camera::Reflect(TypeBuilder<Camera>& type) {
    type.Field("fieldOfView", &Camera::fieldOfView).Range(1, 179);
    type.Field("nearClip", &Camera::nearClip).Range(0.001, 10);
    type.Field("farClip", &Camera::farClip).Range(0.1, 10000);
    type.Field("background", &Camera::background).Range(0, 1);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::Outline)
ENGINE_REGISTER_TYPE(engine::Camera)
