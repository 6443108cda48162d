// material.h — how a surface looks: base colour, optional texture, emission. The emission glows
// only while the keyword "_EMISSION" is enabled, so a lamp or a bulb switches its glow with
// EnableKeyword / DisableKeyword. Written inline or kept in assets/materials/.
#pragma once

#include <string>
#include <vector>

#include "platform/core/reflection.h"

namespace engine {

struct Material {
    Color color{0.8f, 0.8f, 0.8f, 1};
    std::string texture;         // image under assets/, tinted by colour; empty: none
    Vector2 textureScale{1, 1};  // repeats per metre of the surface
    Color emissionColor{0, 0, 0, 1};
    float emissionIntensity = 1;
    float roughness = 0.8f;
    std::vector<std::string> keywords;

    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    // The glow the renderer adds: emission colour times intensity while "_EMISSION" is on.
    Vector3 Emission() const;

    static void Reflect(TypeBuilder<Material>& type);
};

template <>
struct FieldCodec<Material> {
    static constexpr const char* kName = "material";
    static void Read(const json& j, Material& out, LoadContext& ctx) {
        detail::ReadRecordOrFile(TypeRegistry::Get<Material>(), &out, j, ctx);
    }
};

}  // namespace engine
