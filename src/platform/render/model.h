// model.h — a model asset: the static meshes and materials of one glTF 2.0 binary (.glb) file,
// decoded on the CPU (GltfLoader), so headless runs and tests have its counts and bounds without
// GL. The renderer uploads it the first time it draws it. In scene files a model is a path under
// the assets folder on a MeshRenderer:
//   { "type": "MeshRenderer", "model": "models/bunk.glb" }
// A model that does not load fails the scene load with the file, the object and the field.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/animation/skeleton.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/render/image_file.h"

namespace engine {

struct ModelVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Vector4 tangent;  // xyz along +U, w the handedness of the bitangent
};

// A material in glTF's metal-rough terms. Textures are shared between every model that names the
// same image file; null where the material has none.
struct ModelMaterial {
    std::string name;
    Color baseColor{1, 1, 1, 1};
    float metallic = 1, roughness = 1;
    Vector3 emissive{0, 0, 0};
    bool blend = false;  // alphaMode BLEND: drawn after the opaque meshes
    std::shared_ptr<const ImageFile> baseColorTexture;  // sRGB
    std::shared_ptr<const ImageFile> normalTexture;     // tangent space, linear
    // Linear: G roughness, B metalness (each times its factor).
    std::shared_ptr<const ImageFile> metallicRoughnessTexture;
};

// One glTF primitive: triangles with one material, in the model's space (node transforms
// applied).
struct ModelPrimitive {
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
    int material = -1;              // into Model::materials, -1 for the default
    Vector3 boundsMin{0}, boundsMax{0};
    // Skinning, for a figure's meshes: four joints (into the model's skeleton) and weights a
    // vertex, the weights adding up to 1, as many as `vertices` or none. Static primitives leave
    // them empty and are placed by their nodes like a prop's.
    std::vector<std::array<uint16_t, 4>> joints;
    std::vector<Vector4> weights;
};

class Model {
public:
    std::string name;  // file name without folder or extension
    std::vector<ModelPrimitive> primitives;
    std::vector<ModelMaterial> materials;
    Vector3 boundsMin{0}, boundsMax{0};  // of every primitive together, at rest
    // A figure's skeleton (null for props), its animations, and the skin matrices of its rest
    // pose, for a figure drawn with no animator.
    std::shared_ptr<const Skeleton> skeleton;
    std::vector<AnimationClip> animations;
    std::vector<Matrix4> restSkin;

    size_t vertexCount() const;
    size_t triangleCount() const;
    // The material of a primitive: its own, or the glTF default (white, rough, not metal).
    const ModelMaterial& MaterialOf(const ModelPrimitive& primitive) const;
    // The animation of that name, or null.
    const AnimationClip* FindAnimation(const std::string& name) const;
};

// A model field reads an asset path and loads the model through GltfLoader, each file once per
// process; external images it names must lie under the assets folder.
template <>
struct FieldCodec<std::shared_ptr<Model>> {
    static constexpr const char* kName = "model";
    static void Read(const json& j, std::shared_ptr<Model>& out, LoadContext& ctx);
};

}  // namespace engine
