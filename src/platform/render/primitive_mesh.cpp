#include "platform/render/primitive_mesh.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

void AddQuad(PrimitiveMesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    auto base = static_cast<uint16_t>(m.vertices.size());
    for (Vector3 p : {a, b, c, d}) {
        float len = glm::length(p);
        m.vertices.push_back({p, n, len > 0 ? p / len : n});
    }
    m.indices.insert(m.indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base,
                                       uint16_t(base + 2), uint16_t(base + 3)});
}

PrimitiveMesh Box() {
    PrimitiveMesh m;
    const float h = 0.5f;
    // Each face: corners counter-clockwise seen from outside.
    AddQuad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    AddQuad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    AddQuad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    AddQuad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    return m;
}

PrimitiveMesh Plane() {
    PrimitiveMesh m;
    const float h = 0.5f;
    AddQuad(m, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, {0, 1, 0});
    return m;
}

// A surface of revolution about +Y from a profile of (radius, y, normal radius, normal y) rings.
struct Ring {
    float radius, y, nr, ny;
};
void AddRevolution(PrimitiveMesh& m, const std::vector<Ring>& rings, int segments) {
    auto base = static_cast<uint16_t>(m.vertices.size());
    for (const Ring& r : rings) {
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * float(s) / float(segments);
            float ca = std::cos(a), sa = std::sin(a);
            Vector3 p{r.radius * ca, r.y, -r.radius * sa};
            Vector3 n = glm::normalize(Vector3{r.nr * ca, r.ny, -r.nr * sa});
            float len = glm::length(p);
            m.vertices.push_back({p, n, len > 0 ? p / len : n});
        }
    }
    const int stride = segments + 1;
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            auto a = uint16_t(base + i * stride + s), b = uint16_t(a + 1);
            auto c = uint16_t(a + stride), d = uint16_t(c + 1);
            // Rings go bottom to top; angle turns counter-clockwise seen from +Y.
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    }
}

void AddDisc(PrimitiveMesh& m, float y, float radius, bool up, int segments) {
    auto centre = static_cast<uint16_t>(m.vertices.size());
    Vector3 n{0, up ? 1.0f : -1.0f, 0};
    m.vertices.push_back({{0, y, 0}, n, n});
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * float(s) / float(segments);
        Vector3 p{radius * std::cos(a), y, -radius * std::sin(a)};
        m.vertices.push_back({p, n, glm::normalize(p)});
    }
    for (int s = 0; s < segments; ++s) {
        auto a = uint16_t(centre + 1 + s), b = uint16_t(a + 1);
        if (up)
            m.indices.insert(m.indices.end(), {centre, a, b});
        else
            m.indices.insert(m.indices.end(), {centre, b, a});
    }
}

PrimitiveMesh Cylinder() {
    PrimitiveMesh m;
    const int seg = 24;
    AddRevolution(m, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, seg);
    AddDisc(m, 0.5f, 0.5f, true, seg);
    AddDisc(m, -0.5f, 0.5f, false, seg);
    return m;
}

// Six flat sides about +Y, corners on a circle of radius 0.5, two of the sides facing +Z and -Z:
// a drum whose faces each carry a word. Each side and cap is flat-shaded.
PrimitiveMesh HexPrism() {
    PrimitiveMesh m;
    auto corner = [](int k, float y) {
        float a = kPi / 6 + kPi / 3 * float(k);  // the sides' normals lie at 0, 60, ... degrees
        return Vector3{0.5f * std::sin(a), y, 0.5f * std::cos(a)};
    };
    for (int k = 0; k < 6; ++k) {
        float a = kPi / 3 * float(k);
        Vector3 n{std::sin(a), 0, std::cos(a)};
        // Counter-clockwise seen from outside: corner k-1 to corner k, bottom then top.
        AddQuad(m, corner(k - 1, -0.5f), corner(k, -0.5f), corner(k, 0.5f), corner(k - 1, 0.5f), n);
    }
    for (float y : {0.5f, -0.5f}) {
        auto base = static_cast<uint16_t>(m.vertices.size());
        Vector3 n{0, y > 0 ? 1.0f : -1.0f, 0};
        for (int k = 0; k < 6; ++k) {
            Vector3 p = corner(k, y);
            m.vertices.push_back({p, n, glm::normalize(p)});
        }
        for (int k = 1; k + 1 < 6; ++k) {
            // The corners turn counter-clockwise seen from +Y, so the bottom fan goes backwards.
            if (y > 0)
                m.indices.insert(m.indices.end(),
                                 {base, uint16_t(base + k), uint16_t(base + k + 1)});
            else
                m.indices.insert(m.indices.end(),
                                 {base, uint16_t(base + k + 1), uint16_t(base + k)});
        }
    }
    return m;
}

// A hemisphere-capped column: `half` is the height of the straight part above and below y = 0
// (0 gives a sphere). Rings run from the bottom pole to the top pole.
PrimitiveMesh Rounded(float half, int segments, int stacks) {
    std::vector<Ring> rings;
    auto ringAt = [](float elevation, float yOffset) {
        return Ring{0.5f * std::cos(elevation), yOffset + 0.5f * std::sin(elevation),
                    std::cos(elevation), std::sin(elevation)};
    };
    for (int i = 0; i <= stacks; ++i)
        rings.push_back(ringAt(-kPi / 2 + kPi / 2 * float(i) / float(stacks), -half));
    for (int i = 0; i <= stacks; ++i)
        rings.push_back(ringAt(kPi / 2 * float(i) / float(stacks), half));
    PrimitiveMesh m;
    AddRevolution(m, rings, segments);
    return m;
}

}  // namespace

PrimitiveMesh BuildPrimitiveMesh(MeshShape shape) {
    switch (shape) {
        case MeshShape::Box:
            return Box();
        case MeshShape::Plane:
            return Plane();
        case MeshShape::Cylinder:
            return Cylinder();
        // Round enough for props a few dozen pixels across; each vertex costs a software
        // pipeline far more than a pixel. Segments come in fours, so the mesh fills its bounds.
        case MeshShape::Sphere:
            return Rounded(0, 16, 6);
        case MeshShape::Capsule:
            return Rounded(0.5f, 16, 5);
        case MeshShape::HexPrism:
            return HexPrism();
    }
    return Box();
}

Vector3 PrimitiveHalfExtents(MeshShape shape) {
    switch (shape) {
        case MeshShape::Plane:
            return {0.5f, 0, 0.5f};
        case MeshShape::Capsule:
            return {0.5f, 1, 0.5f};
        case MeshShape::HexPrism:
            return {0.5f, 0.5f, 0.5f * std::sqrt(3.0f) / 2};
        default:
            return {0.5f, 0.5f, 0.5f};
    }
}

}  // namespace engine
