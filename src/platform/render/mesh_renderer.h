// mesh_renderer.h — draws a primitive mesh (unit box, plane, cylinder, sphere, capsule) scaled by
// the object's transform, with a material. Props are built from several renderers in a subtree.
// `isStatic` geometry takes part in the baked ambient term of the lightmap refresh.
#pragma once

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace engine {

enum class MeshShape { Box = 0, Plane = 1, Cylinder = 2, Sphere = 3, Capsule = 4 };

template <>
struct EnumNames<MeshShape> {
    static constexpr const char* names[] = {"Box", "Plane", "Cylinder", "Sphere", "Capsule"};
};

class MeshRenderer : public Component {
public:
    MeshShape mesh = MeshShape::Box;
    Material material;
    bool isStatic = false;
    bool castShadows = true;

    static void Reflect(TypeBuilder<MeshRenderer>& type);
};

}  // namespace engine
