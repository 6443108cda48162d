/*
 * Bakes a coarse grid of bounced light and openness from the world's static solids and lights.
 * GatherBakeInputs flattens the object tree into two plain lists, and BakeAmbientVolume treats
 * each solid as an oriented box, measures how much of each cell the boxes fill, and adds the light
 * that reaches each cell centre. Blurring comes last because its weights need the finished
 * occupancy. The fourth channel of a cell carries occupancy during the bake and becomes openness
 * in the final step.
 */
#include "platform/render/ambient_volume.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/world.h"
#include "platform/render/light.h"
#include "platform/render/primitive_mesh.h"

namespace engine {
namespace {

// A solid ready for testing: toLocal reduces point and segment tests to comparisons with ±0.5,
// while the world bounds cheaply pick the cells and lights it can concern.
struct Box {
    Matrix4 toLocal;   // world to the unit cube
    Vector3 min, max;  // world bounds
};

Box MakeBox(const Matrix4& model) {
    Box b;
    // The model must be invertible, which is why GatherBakeInputs drops flattened ones.
    b.toLocal = glm::inverse(model);
    b.min = Vector3(1e30f);
    b.max = Vector3(-1e30f);
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the sign on each axis, so i = 5 gives (0.5, -0.5, 0.5).
        Vector3 corner{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
        Vector3 w = Vector3(model * Vector4(corner, 1));
        b.min = glm::min(b.min, w);
        b.max = glm::max(b.max, w);
    }
    return b;
}

bool InsideUnitCube(const Vector3& p) {
    return std::abs(p.x) <= 0.5f && std::abs(p.y) <= 0.5f && std::abs(p.z) <= 0.5f;
}

// True when the segment a→b crosses the box strictly between its ends.
bool SegmentHits(const Box& box, const Vector3& a, const Vector3& b) {
    // An affine transform keeps fractions along a line, so t means the same here as on the world
    // segment.
    Vector3 la = Vector3(box.toLocal * Vector4(a, 1));
    Vector3 lb = Vector3(box.toLocal * Vector4(b, 1));
    Vector3 d = lb - la;
    // Trimming 0.1% off both ends keeps a box that merely touches the lamp or the target point
    // from counting as a hit.
    float t0 = 0.001f, t1 = 0.999f;
    for (int axis = 0; axis < 3; ++axis) {
        // A segment parallel to this pair of faces never crosses them: it misses if it lies
        // outside them, otherwise the axis sets no limit. This also avoids dividing by zero.
        if (std::abs(d[axis]) < 1e-9f) {
            if (std::abs(la[axis]) > 0.5f) return false;
            continue;
        }
        float inv = 1.0f / d[axis];
        float ta = (-0.5f - la[axis]) * inv, tb = (0.5f - la[axis]) * inv;
        if (ta > tb) std::swap(ta, tb);
        // Keeps the stretch of t inside all the axes so far. From x = -1.5 to 1.5 the box is
        // entered at 1 / 3 and left at 2 / 3; once the entry passes the exit, the segment misses.
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// Boxes that only touch count as overlapping.
bool Overlaps(const Vector3& amin, const Vector3& amax, const Vector3& bmin, const Vector3& bmax) {
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y &&
           amin.z <= bmax.z && amax.z >= bmin.z;
}

// One pass of a 3-cell box filter along `axis`, weighting each cell by `weight` (when given) so
// light is averaged over open cells only.
void BlurAxis(std::vector<Vector4>& cells, const std::vector<float>* weight, glm::ivec3 size,
              int axis, bool rgbOnly) {
    // Results go to a second buffer, since each cell's neighbours must still hold their unfiltered
    // values.
    std::vector<Vector4> out(cells.size());
    auto index = [&](glm::ivec3 c) {
        return static_cast<size_t>((c.z * size.y + c.y) * size.x + c.x);
    };
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                glm::ivec3 c{x, y, z};
                Vector4 sum(0);
                float total = 0;
                for (int o = -1; o <= 1; ++o) {
                    glm::ivec3 n = c;
                    n[axis] += o;
                    // Neighbours past the grid add neither value nor weight, so a border cell
                    // averages two cells instead of being darkened by a missing third.
                    if (n[axis] < 0 || n[axis] >= size[axis]) continue;
                    float w = weight ? (*weight)[index(n)] : 1.0f;
                    sum += cells[index(n)] * w;
                    total += w;
                }
                // With weights 1, 1, 0 and values 0.6, 0, 9 the result is 0.3: the solid cell's 9
                // has no say. Where all the weights are zero the result is zero.
                Vector4 v = total > 0 ? sum / total : Vector4(0);
                size_t i = index(c);
                out[i] = rgbOnly ? Vector4(Vector3(v), cells[i].w)
                                 : Vector4(cells[i].x, cells[i].y, cells[i].z, v.w);
            }
    cells.swap(out);
}

}  // namespace

float LightFalloff(float distance, float range) {
    // Returning first also covers a range of zero, which the next line would divide by.
    if (distance >= range) return 0;
    float x = distance / range;
    float window = std::clamp(1 - x * x * x * x, 0.0f, 1.0f);
    // At 5 m with a range of 10, x is 0.5, the window 0.9375 and the result 0.879 / 26, about
    // 0.034.
    return window * window / (1 + distance * distance);
}

Vector3 LightArriving(const RenderLight& l, const Vector3& point) {
    Vector3 toPoint = point - l.position;
    float d = glm::length(toPoint);
    float f = LightFalloff(d, l.range);
    if (f <= 0) return {0, 0, 0};
    if (l.spot) {
        // At the lamp itself there is no direction to normalise, so the point counts as on the
        // axis.
        float c = d > 0 ? glm::dot(toPoint / d, l.direction) : 1.0f;
        // Runs from 0 at the outer edge to 1 at the inner one: with cosines 0.8 and 0.9, c = 0.85
        // gives 0.5, squared to 0.25. The lower bound on the divisor covers equal angles.
        float cone =
            std::clamp((c - l.cosOuter) / std::max(l.cosInner - l.cosOuter, 1e-4f), 0.0f, 1.0f);
        f *= cone * cone;
    }
    return l.color * f;
}

Vector4 AmbientVolume::CellAt(const Vector3& world) const {
    // Without cells the clamp below would have an upper limit of -1 and the lookup nothing to
    // read.
    if (empty()) return {0, 0, 0, 1};
    glm::ivec3 c = glm::ivec3(glm::floor((world - origin) / cellSize));
    c = glm::clamp(c, glm::ivec3(0), size - 1);
    return cells[Index(c.x, c.y, c.z)];
}

void GatherBakeInputs(World& world, std::vector<StaticSolid>& solids,
                      std::vector<RenderLight>& lights) {
    solids.clear();
    lights.clear();
    // Roots and children are pushed in reverse so that they pop in their own order, parents before
    // children.
    std::vector<GameObject*> stack(world.roots().rbegin(), world.roots().rend());
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        // Skipping here also leaves the children unpushed, so the whole branch stays out of the
        // bake.
        if (!go->activeInHierarchy()) continue;
        for (const auto& c : go->components()) {
            if (!c->enabled()) continue;
            if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->isStatic) {
                Matrix4 m = go->transform().localToWorldMatrix();
                if (!r->model && r->mesh == MeshShape::Plane) {
                    // A plane bakes as a 10 cm slab under its face.
                    Vector3 x(m[0]), z(m[2]);
                    Vector3 up = glm::cross(z, x);
                    float len = glm::length(up);
                    if (len < 1e-9f) continue;
                    // The normal is scaled to 0.1 m whatever the object's own scale, then the
                    // centre drops by half of that, which leaves the slab's top flush with the
                    // plane.
                    m[1] = Vector4(up / len * 0.1f, 0);
                    m[3] -= m[1] * 0.5f;
                } else if (r->model) {
                    // A model bakes as its bounds: a cabinet, a counter, a table's shade.
                    const Vector3 lo = r->model->boundsMin, hi = r->model->boundsMax;
                    // Maps the unit cube onto the bounds: for y from 0 to 2, -0.5 lands on 0 and
                    // 0.5 on 2.
                    m = m * glm::translate(Matrix4(1.0f), (lo + hi) * 0.5f) *
                        glm::scale(Matrix4(1.0f), hi - lo);
                } else {
                    m = m * glm::scale(Matrix4(1.0f), PrimitiveHalfExtents(r->mesh) * 2.0f);
                }
                if (std::abs(glm::determinant(glm::mat3(m))) < 1e-12f) continue;
                // Bounce works in linear light, as the shader does.
                const Color& col = r->material.color;
                solids.push_back({m, glm::pow(Vector3(col.r, col.g, col.b), Vector3(2.2f))});
            } else if (auto* l = dynamic_cast<Light*>(c.get())) {
                if (l->intensity <= 0 || l->range <= 0) continue;
                lights.push_back(RenderLight::From(*l));
            }
        }
        const auto& kids = go->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
}

AmbientVolume BakeAmbientVolume(const std::vector<StaticSolid>& solids,
                                const std::vector<RenderLight>& lights,
                                const AmbientBakeSettings& settings) {
    AmbientVolume v;
    // No solids means an empty volume, which CellAt reads as fully open and without bounce.
    if (solids.empty()) return v;

    std::vector<Box> boxes;
    boxes.reserve(solids.size());
    Vector3 lo(1e30f), hi(-1e30f);
    Vector3 albedoSum(0);
    float areaSum = 0;
    for (const StaticSolid& s : solids) {
        boxes.push_back(MakeBox(s.model));
        lo = glm::min(lo, boxes.back().min);
        hi = glm::max(hi, boxes.back().max);
        // The columns of the model are the edges of the box, so their lengths give its sides.
        // Weighting by surface lets a wall outweigh a small prop in the average colour.
        Vector3 e(glm::length(Vector3(s.model[0])), glm::length(Vector3(s.model[1])),
                  glm::length(Vector3(s.model[2])));
        float area = 2 * (e.x * e.y + e.y * e.z + e.z * e.x);
        albedoSum += s.albedo * area;
        areaSum += area;
    }
    Vector3 albedo = areaSum > 0 ? albedoSum / areaSum * settings.bounceAlbedoScale : Vector3(0.3f);

    float cell = settings.cellSize;
    glm::ivec3 size;
    for (;;) {
        // Adds one cell of margin on each side. A 100 m axis at 0.5 m needs 202 cells; the cell
        // grows to 0.625, 0.781 and 0.977 m, where 105 fit under 128. All axes share the cell
        // size, so one long axis coarsens the others.
        Vector3 extent = hi - lo + 2 * cell;
        size = glm::max(glm::ivec3(glm::ceil(extent / cell)), glm::ivec3(1));
        if (size.x <= settings.maxCellsPerAxis && size.y <= settings.maxCellsPerAxis &&
            size.z <= settings.maxCellsPerAxis)
            break;
        cell *= 1.25f;
    }
    v.cellSize = cell;
    v.size = size;
    v.origin = lo - Vector3(cell);
    const size_t count = static_cast<size_t>(size.x) * size.y * size.z;
    v.cells.assign(count, Vector4(0));

    // Both ends are inclusive, and clamping keeps a light's reach beyond the grid from indexing
    // outside it.
    auto cellRange = [&](Vector3 bmin, Vector3 bmax, glm::ivec3& c0, glm::ivec3& c1) {
        c0 = glm::clamp(glm::ivec3(glm::floor((bmin - v.origin) / cell)), glm::ivec3(0), size - 1);
        c1 = glm::clamp(glm::ivec3(glm::floor((bmax - v.origin) / cell)), glm::ivec3(0), size - 1);
    };
    auto centre = [&](int x, int y, int z) { return v.origin + (Vector3(x, y, z) + 0.5f) * cell; };

    // Occupancy: the share of a cell's sample points that lie inside a static solid. The points
    // are spaced finer than the solid's thinnest side, so a 10 cm wall still counts.
    std::vector<float> solid(count, 0);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        const Matrix4& m = solids[i].model;
        float thinnest = std::min(
            {glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
        // A 10 cm wall in 0.5 m cells gives 7.5, so 8 points a side, 6.25 cm apart. The cap holds
        // the cost to 512 points per cell and solid.
        int n = std::clamp(int(std::ceil(1.5f * cell / std::max(thinnest, 1e-3f))), 2, 8);
        const float total = float(n * n * n);
        glm::ivec3 c0, c1;
        cellRange(b.min, b.max, c0, c1);
        for (int z = c0.z; z <= c1.z; ++z)
            for (int y = c0.y; y <= c1.y; ++y)
                for (int x = c0.x; x <= c1.x; ++x) {
                    Vector3 corner = v.origin + Vector3(x, y, z) * cell;
                    int inside = 0;
                    for (int sz = 0; sz < n; ++sz)
                        for (int sy = 0; sy < n; ++sy)
                            for (int sx = 0; sx < n; ++sx) {
                                Vector3 p =
                                    corner + (Vector3(sx, sy, sz) + 0.5f) * (cell / float(n));
                                if (InsideUnitCube(Vector3(b.toLocal * Vector4(p, 1)))) ++inside;
                            }
                    float& f = solid[v.Index(x, y, z)];
                    // Shares of different solids add up, so overlaps could pass 1; the cap keeps
                    // the blur weight 1 - solid from going negative.
                    f = std::min(1.0f, f + float(inside) / total);
                }
    }

    // Direct light reaching each cell past the solids, turned into bounced light by the walls'
    // colour. Only the solids inside a light's reach can shadow it.
    std::vector<const Box*> nearLight;
    for (const RenderLight& l : lights) {
        Vector3 lmin = l.position - Vector3(l.range), lmax = l.position + Vector3(l.range);
        nearLight.clear();
        for (const Box& b : boxes) {
            if (!Overlaps(b.min, b.max, lmin, lmax)) continue;
            // A lamp's own fitting does not shadow it.
            if (InsideUnitCube(Vector3(b.toLocal * Vector4(l.position, 1)))) continue;
            nearLight.push_back(&b);
        }
        glm::ivec3 c0, c1;
        cellRange(lmin, lmax, c0, c1);
        for (int z = c0.z; z <= c1.z; ++z)
            for (int y = c0.y; y <= c1.y; ++y)
                for (int x = c0.x; x <= c1.x; ++x) {
                    Vector3 c = centre(x, y, z);
                    Vector3 arriving = LightArriving(l, c);
                    // Drops dim cells before the shadow test, which may have to walk all the
                    // nearby boxes.
                    if (arriving.x + arriving.y + arriving.z < 1e-4f) continue;
                    bool blocked = false;
                    // One segment to the centre decides for the whole cell; the blur softens the
                    // hard edges this leaves.
                    for (const Box* b : nearLight)
                        if (SegmentHits(*b, l.position, c)) {
                            blocked = true;
                            break;
                        }
                    if (!blocked) {
                        Vector4& out = v.cells[v.Index(x, y, z)];
                        out += Vector4(arriving * albedo, 0);
                    }
                }
    }

    // Spread the bounce over open cells, and the occupancy into a neighbourhood share.
    std::vector<float> open(count);
    for (size_t i = 0; i < count; ++i) {
        // Must be filled before the blurs: openness weights the bounce, so that cells buried in a
        // wall do not leak into the average.
        open[i] = 1 - solid[i];
        v.cells[i].w = solid[i];
    }
    for (int pass = 0; pass < settings.blurPasses; ++pass)
        for (int axis = 0; axis < 3; ++axis) BlurAxis(v.cells, &open, size, axis, true);
    // Unweighted, because here the solid cells are what is measured. An open cell beside a solid
    // wall layer gets a share of 1 / 3 and ends at openness 0.67; where wall and floor meet it
    // ends at 0.44.
    for (int axis = 0; axis < 3; ++axis) BlurAxis(v.cells, nullptr, size, axis, false);
    for (Vector4& c : v.cells) c.w = 1 - c.w;
    return v;
}

}  // namespace engine
