// mesh_renderer.h — draws a primitive mesh (unit box, plane, cylinder, sphere, capsule, six-sided
// prism) scaled by the object's transform, with a material; or, when `model` names one, a glTF
// model with its own meshes and materials (the slots' glow still adds to it). Props are built
// from several renderers in a subtree, or modelled.
// `isStatic` geometry takes part in the baked ambient term of the lightmap refresh.
// Material slots: `material` is slot 0, the surface; `materials` holds slots 1 and on, whose glow
// adds to it (a lamp's body keeps its glowing part in slot 1).
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/model.h"

namespace engine {

enum class MeshShape { Box = 0, Plane = 1, Cylinder = 2, Sphere = 3, Capsule = 4, HexPrism = 5 };
inline constexpr int kMeshShapeCount = 6;

template <>
struct EnumNames<MeshShape> {
    static constexpr const char* names[] = {"Box",    "Plane",   "Cylinder",
                                            "Sphere", "Capsule", "HexPrism"};
};

class MeshRenderer : public Component {
public:
    MeshShape mesh = MeshShape::Box;
    std::shared_ptr<Model> model;  // drawn instead of `mesh` when set
    Material material;
    std::vector<Material> materials;  // slots 1, 2, ...
    bool isStatic = false;
    bool castShadows = true;
    std::vector<std::string> lightLayers;  // the lights that may light it: see Light

    int materialCount() const { return 1 + static_cast<int>(materials.size()); }
    // The renderer's own material in a slot (0 is `material`), or null past the last slot.
    Material* MaterialAt(int slot);
    // The glow of every slot together.
    Vector3 Emission() const;

    static void Reflect(TypeBuilder<MeshRenderer>& type);
};

}  // namespace engine
