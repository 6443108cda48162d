// primitive_mesh.h — the renderer's unit meshes, built once on the CPU. Box, sphere and cylinder
// fill the unit cube centred on the origin; the plane is 1 x 1 in XZ facing +Y; the capsule is 1
// wide and 2 tall (a standing figure scales it little); the six-sided prism stands on Y with
// corners 0.5 from its axis and two sides facing +Z and -Z. Faces are flat-shaded where the shape
// has edges, so a box reads as a box under a lamp.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    // Direction the outline shell grows along: the smooth normal of the shape, so the shell of a
    // flat-shaded box stays closed at its corners.
    Vector3 outlineDirection;
};

struct PrimitiveMesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangles, counter-clockwise seen from outside
};

PrimitiveMesh BuildPrimitiveMesh(MeshShape shape);

// Half extents of the shape's local bounding box (before the object's scale).
Vector3 PrimitiveHalfExtents(MeshShape shape);

}  // namespace engine
