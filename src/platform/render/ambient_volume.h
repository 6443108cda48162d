// ambient_volume.h — the baked ambient term that the lightmap refresh rebuilds. A coarse grid of
// cells over the static geometry (MeshRenderer::isStatic) holds, per cell,
//   openness: 1 minus how much of the cell's neighbourhood is inside static solids, so corners,
//             the floor under a table and the gap behind a cabinet read darker (ambient occlusion);
//   bounce:   the light of every lamp that reaches the cell past the static solids, times the
//             walls' average colour and spread over a few cells, so a lamp's pool spills softly
//             onto the walls and round a doorway but not through a wall (one diffuse bounce).
// The shader samples the grid at each surface point, a little off the surface. Moving objects
// sample it too, as they would a light probe. Plain CPU data, so tests can bake without a GPU.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render_scene.h"

namespace engine {

class World;

// A static solid as the bake sees it: an oriented box, the unit cube under `model`.
struct StaticSolid {
    Matrix4 model{1.0f};
    Vector3 albedo{0.5f, 0.5f, 0.5f};
};

struct AmbientBakeSettings {
    float cellSize = 0.5f;  // metres; grows when the geometry would need more than maxCells
    int maxCellsPerAxis = 128;
    float bounceAlbedoScale = 1.0f;  // multiplies the average colour of the static solids
    int blurPasses = 2;              // each spreads the bounce one more cell
};

struct AmbientVolume {
    Vector3 origin{0, 0, 0};  // corner of cell (0, 0, 0)
    float cellSize = 1;
    glm::ivec3 size{0, 0, 0};
    std::vector<Vector4> cells;  // rgb bounce light, a openness in [0, 1]; x fastest, then y, z

    bool empty() const { return cells.empty(); }
    size_t Index(int x, int y, int z) const {
        return static_cast<size_t>((z * size.y + y) * size.x + x);
    }
    // The cell holding a world point, clamped to the grid (openness 1, no bounce when empty).
    Vector4 CellAt(const Vector3& world) const;
};

// How a lamp's light falls off with distance: inverse square softened near the lamp, faded to
// nothing at its range. The world shader uses the same curve.
float LightFalloff(float distance, float range);

// The light of `l` arriving at `point`, ignoring what stands between (cone and falloff).
Vector3 LightArriving(const RenderLight& l, const Vector3& point);

// The static solids (mesh renderers marked static, on active objects) and the enabled lights.
void GatherBakeInputs(World& world, std::vector<StaticSolid>& solids,
                      std::vector<RenderLight>& lights);

AmbientVolume BakeAmbientVolume(const std::vector<StaticSolid>& solids,
                                const std::vector<RenderLight>& lights,
                                const AmbientBakeSettings& settings = {});

}  // namespace engine
