/*
 * Answers counts and lookups over a loaded model, and turns a scene file's model field into a
 * shared Model. Read() normalises the path, looks it up in a process-wide cache and runs
 * GltfLoader only on a miss.
 */
#include "platform/render/model.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/render/gltf_loader.h"

namespace engine {

size_t Model::vertexCount() const {
    size_t n = 0;
    for (const ModelPrimitive& p : primitives) n += p.vertices.size();
    return n;
}

size_t Model::triangleCount() const {
    size_t n = 0;
    // Divided per primitive: 36 indices give 12 triangles, and a leftover index or two is dropped.
    for (const ModelPrimitive& p : primitives) n += p.indices.size() / 3;
    return n;
}

const ModelMaterial& Model::MaterialOf(const ModelPrimitive& primitive) const {
    static const ModelMaterial kDefault{};
    // An index past the list gets the shared default too, not just -1.
    if (primitive.material < 0 || size_t(primitive.material) >= materials.size()) return kDefault;
    return materials[size_t(primitive.material)];
}

const AnimationClip* Model::FindAnimation(const std::string& name) const {
    // The first clip wins when names repeat; the pointer goes stale if animations reallocates.
    for (const AnimationClip& clip : animations)
        if (clip.name == name) return &clip;
    return nullptr;
}

void FieldCodec<std::shared_ptr<Model>>::Read(const json& j, std::shared_ptr<Model>& out,
                                              LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (!j.is_string()) ctx.Fail("expected a model path, got " + detail::JsonKind(j));
    const std::string relative = j.get<std::string>();
    const std::string root = ctx.AssetPath("");
    const std::string full = ctx.AssetPath(relative);
    // Each file once per process, as sound clips are.
    static std::unordered_map<std::string, std::shared_ptr<Model>> cache;
    // Normalised so that models/a/../bunk.glb and models/bunk.glb share one entry.
    const std::string key = std::filesystem::path(full).lexically_normal().string();
    if (auto hit = cache.find(key); hit != cache.end()) {
        out = hit->second;
        return;
    }
    const GltfLoader loader(root, std::filesystem::path(key).parent_path().string());
    std::string error;
    out = loader.Load(key, error);
    if (!out) ctx.Fail("cannot load '" + relative + "': " + error);
    // The cache's own reference keeps the model alive after its scenes are gone.
    cache[key] = out;
}

}  // namespace engine
