/*
 * Holds the out-of-line code of the render components and of the materials they carry. The Reflect
 * functions describe fields by name, member pointer and bounds, and the registration macros after
 * each namespace block name the types. The remaining functions edit a material's keyword list,
 * work out glow and change a text. RenderScene reads the resulting values when it gathers a frame.
 */
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/lightmapper.h"
#include "platform/render/outline.h"
#include "platform/render/visibility_portal.h"
#include "platform/render/visibility_room.h"
#include "platform/render/world_text.h"

namespace engine {

Lightmapper& Lightmapper::Get() {
    // Looked up in the current world on each call, so the result follows a change of world.
    return World::Current().GetFacility<Lightmapper>();
}

void Outline::Reflect(TypeBuilder<Outline>& type) {
    type.Field("color", &Outline::color).Range(0, 1);
    type.Field("width", &Outline::width).Range(0, 32);
}

void Camera::Reflect(TypeBuilder<Camera>& type) {
    // In degrees; at 0 or 180 the perspective projection would degenerate.
    type.Field("fieldOfView", &Camera::fieldOfView).Range(1, 179);
    type.Field("nearClip", &Camera::nearClip).Range(0.001, 10);
    type.Field("farClip", &Camera::farClip).Range(0.1, 10000);
    type.Field("background", &Camera::background).Range(0, 1);
}

void VisibilityRoom::Reflect(TypeBuilder<VisibilityRoom>& type) {
    type.Field("size", &VisibilityRoom::size).Range(0.001, 100000);
}

void VisibilityPortal::Reflect(TypeBuilder<VisibilityPortal>& type) {
    type.Field("size", &VisibilityPortal::size).Range(0.001, 100000);
    type.Field("roomA", &VisibilityPortal::roomA).Required();
    type.Field("roomB", &VisibilityPortal::roomB).Required();
}

void WorldText::SetText(std::string value) {
    // An unchanged text leaves early, so a caller may set it every frame without flooding the
    // trace.
    if (value == text) return;
    text = std::move(value);
    if (Log::Tracing()) Log::Info("world text '" + gameObject().path() + "': \"" + text + "\"");
}

void WorldText::Reflect(TypeBuilder<WorldText>& type) {
    type.Field("text", &WorldText::text);
    type.Field("size", &WorldText::size).Range(0.001, 100);
    type.Field("color", &WorldText::color).Range(0, 1);
    type.Field("alignment", &WorldText::alignment).Range(0, 2);
    // 0 means no limit: the scene's text bounds apply maxWidth only when it is above zero.
    type.Field("maxWidth", &WorldText::maxWidth).Range(0, 1000);
    type.Method("SetText", &WorldText::SetText);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::Outline)
ENGINE_REGISTER_TYPE(engine::Camera)
ENGINE_REGISTER_TYPE(engine::WorldText)
ENGINE_REGISTER_TYPE(engine::VisibilityRoom)
ENGINE_REGISTER_TYPE(engine::VisibilityPortal)

#include <algorithm>

#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

void Material::EnableKeyword(const std::string& keyword) {
    if (!IsKeywordEnabled(keyword)) keywords.push_back(keyword);
}
void Material::DisableKeyword(const std::string& keyword) {
    // Erases every copy, since a reflected keywords list can hold duplicates that EnableKeyword
    // would not add.
    keywords.erase(std::remove(keywords.begin(), keywords.end(), keyword), keywords.end());
}
bool Material::IsKeywordEnabled(const std::string& keyword) const {
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}
Vector3 Material::Emission() const {
    // The keyword is the switch: without it, emission colour and intensity have no effect.
    if (!IsKeywordEnabled("_EMISSION")) return {0, 0, 0};
    // May exceed 1: colour (1, 0.5, 0) at intensity 2 gives (2, 1, 0). Alpha plays no part.
    return Vector3(emissionColor.r, emissionColor.g, emissionColor.b) * emissionIntensity;
}

void Material::Reflect(TypeBuilder<Material>& type) {
    type.Field("color", &Material::color).Range(0, 1);
    type.Field("texture", &Material::texture);
    type.Field("textureScale", &Material::textureScale).Range(0.001, 1000);
    type.Field("emissionColor", &Material::emissionColor).Range(0, 1);
    type.Field("emissionIntensity", &Material::emissionIntensity).Range(0, 100);
    type.Field("roughness", &Material::roughness).Range(0, 1);
    type.Field("keywords", &Material::keywords);
}

Material* MeshRenderer::MaterialAt(int slot) {
    if (slot == 0) return &material;
    // Slots are shifted by one against materials, hence > and not >=: with two extra materials,
    // slot 2 is materials[1] and slot 3 gives null.
    if (slot < 0 || slot > static_cast<int>(materials.size())) return nullptr;
    return &materials[static_cast<size_t>(slot - 1)];
}

// Sums the glow over the slots. RenderScene adds it to the whole mesh and stops a mesh this bright
// from casting shadows, so one glowing extra slot affects all of it.
Vector3 MeshRenderer::Emission() const {
    Vector3 glow = material.Emission();
    for (const Material& m : materials) glow += m.Emission();
    return glow;
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& type) {
    type.Field("mesh", &MeshRenderer::mesh).Range(0, kMeshShapeCount - 1);
    type.Field("model", &MeshRenderer::model);
    type.Field("material", &MeshRenderer::material);
    type.Field("materials", &MeshRenderer::materials);
    type.Field("isStatic", &MeshRenderer::isStatic);
    type.Field("castShadows", &MeshRenderer::castShadows);
    // An empty list counts as every layer.
    type.Field("lightLayers", &MeshRenderer::lightLayers);
}

void Light::Reflect(TypeBuilder<Light>& type) {
    type.Field("lightType", &Light::lightType).Range(0, 1);
    type.Field("color", &Light::color).Range(0, 1);
    // Zero intensity or range is allowed; the scene then skips the light.
    type.Field("intensity", &Light::intensity).Range(0, 100);
    type.Field("range", &Light::range).Range(0, 1000);
    // The full cone in degrees. RenderLight::From halves it, so 60 gives a cosine of 30 degrees,
    // and 179 keeps the half angle below 90.
    type.Field("spotAngle", &Light::spotAngle).Range(1, 179);
    type.Field("lightLayers", &Light::lightLayers);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::Material)
ENGINE_REGISTER_TYPE(engine::MeshRenderer)
ENGINE_REGISTER_TYPE(engine::Light)
