#include "platform/render/render_scene.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <tuple>

#include "platform/animation/skinned_animator.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/outline.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/visibility_portal.h"
#include "platform/render/visibility_room.h"
#include "platform/render/world_text.h"

namespace engine {

RenderLight RenderLight::From(const Light& l) {
    const Transform& t = l.transform();
    RenderLight rl;
    rl.position = t.position();
    rl.direction = t.forward();
    rl.color = Vector3(l.color.r, l.color.g, l.color.b) * l.intensity;
    rl.range = l.range;
    rl.spot = l.lightType == LightType::Spot;
    if (rl.spot) {
        float half = glm::radians(l.spotAngle * 0.5f);
        rl.cosOuter = std::cos(half);
        // The edge softens over the outer fifth of the cone.
        rl.cosInner = std::cos(half * 0.8f);
    }
    return rl;
}
namespace {

// The six planes of a view-projection matrix, normals pointing inwards (ax + by + cz + d >= 0
// inside).
std::array<Vector4, 6> FrustumPlanes(const Matrix4& m) {
    auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    std::array<Vector4, 6> p = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (Vector4& plane : p) plane /= glm::length(Vector3(plane));
    return p;
}

// World bounds of a local box (`local` its centre, `half` its half extents) under `model`: the
// centre, and the half extents through |rotation * scale|.
void WorldBounds(const Matrix4& model, const Vector3& local, const Vector3& half, Vector3& centre,
                 Vector3& extent) {
    centre = Vector3(model * Vector4(local, 1));
    extent = Vector3(0);
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(Vector3(model[axis])) * half[axis];
}

// Generous world bounds of a text: each line at most a line's height per letter wide, whichever
// way it is aligned.
void TextBounds(const TextInstance& t, Vector3& centre, Vector3& extent) {
    size_t longest = 0, run = 0, lines = 1;
    for (char c : t.text->text) {
        if (c == '\n') {
            ++lines;
            run = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {  // one per code point
            longest = std::max(longest, ++run);
        }
    }
    float width = t.text->size * float(longest);
    if (t.text->maxWidth > 0) width = std::min(width, t.text->maxWidth);
    const Vector3 half{width, t.text->size * float(lines), 0.01f};
    centre = Vector3(t.model[3]);
    extent = Vector3(0);
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(Vector3(t.model[axis])) * half[axis];
}

bool OutsideFrustum(const std::array<Vector4, 6>& planes, const Vector3& centre,
                    const Vector3& extent) {
    for (const Vector4& p : planes) {
        Vector3 n(p);
        if (glm::dot(n, centre) + p.w < -glm::dot(glm::abs(n), extent)) return true;
    }
    return false;
}

// The mask of `lights` (at most kMaxViewLights) that share one of `layers` and whose sphere of
// reach meets the box.
uint32_t LightsReaching(const Vector3& centre, const Vector3& extent,
                        const std::vector<RenderLight>& lights, uint32_t layers) {
    uint32_t mask = 0;
    const size_t n = std::min(lights.size(), size_t(kMaxViewLights));
    for (size_t i = 0; i < n; ++i) {
        const RenderLight& l = lights[i];
        if (!(l.layers & layers)) continue;
        Vector3 outside = glm::max(glm::abs(l.position - centre) - extent, Vector3(0));
        if (glm::dot(outside, outside) < l.range * l.range) mask |= 1u << i;
    }
    return mask;
}

// Where a world box lands on the screen: wholly behind the camera, across the camera's plane
// (anywhere on the screen, as far as this test knows), or within `rect` (x0, y0, x1, y1 in
// normalised device coordinates: the rectangle round its projected corners, which holds all of
// its projection, since a box in front of the camera projects to the hull of its corners).
enum class Sight { Behind, Across, Within };
Sight ScreenRect(const Matrix4& viewProjection, const Vector3& centre, const Vector3& extent,
                 Vector4& rect) {
    int behind = 0;
    rect = Vector4(1e30f, 1e30f, -1e30f, -1e30f);
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner =
            centre + extent * Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const Vector4 clip = viewProjection * Vector4(corner, 1);
        if (clip.w <= 1e-4f) {
            ++behind;
            continue;
        }
        const float x = clip.x / clip.w, y = clip.y / clip.w;
        rect = Vector4(std::min(rect.x, x), std::min(rect.y, y), std::max(rect.z, x),
                       std::max(rect.w, y));
    }
    return behind == 8 ? Sight::Behind : behind > 0 ? Sight::Across : Sight::Within;
}

constexpr Vector4 kWholeScreen{-1, -1, 1, 1};

bool RectsMeet(const Vector4& a, const Vector4& b) {
    return a.x <= b.z && b.x <= a.z && a.y <= b.w && b.y <= a.w;
}

// Whether a box meets a room's. Touching is not meeting: the floor of one cell ends where the
// next cell's begins, under the wall between them, and is no part of that cell.
bool MeetsRoom(const Vector3& roomCentre, const Vector3& roomExtent, const Vector3& centre,
               const Vector3& extent) {
    const Vector3 gap = glm::abs(centre - roomCentre) - extent - (roomExtent - 1e-3f);
    return gap.x <= 0 && gap.y <= 0 && gap.z <= 0;
}

}  // namespace

bool RenderScene::FindRoomsSeen() {
    roomsSeen_.clear();
    roomStack_.clear();
    if (!view_.hasCamera || rooms_.empty()) return false;
    for (size_t i = 0; i < rooms_.size(); ++i) {
        Room& room = rooms_[i];
        if (glm::all(glm::lessThanEqual(glm::abs(view_.position - room.centre), room.extent))) {
            room.seen = true;
            room.rect = kWholeScreen;
            roomStack_.push_back(int(i));
        }
    }
    if (roomStack_.empty()) return false;
    for (int i : roomStack_) roomsSeen_.push_back(rooms_[size_t(i)].room);
    for (Portal& p : portals_) {
        const Sight sight = ScreenRect(viewProjection_, p.centre, p.extent, p.rect);
        p.behind = sight == Sight::Behind;
        p.across = sight == Sight::Across;
    }
    // A room goes round again only when the part of the screen it shows through grows. Those
    // parts are made from finitely many portals' rectangles, so the walk ends; the cap guards it
    // all the same, and past it nothing is left out.
    size_t steps = 0;
    while (!roomStack_.empty()) {
        if (++steps > 64 * (rooms_.size() + portals_.size())) return false;
        const int r = roomStack_.back();
        roomStack_.pop_back();
        const Vector4 rect = rooms_[size_t(r)].rect;
        for (const Portal& p : portals_) {
            const int other = p.a == r ? p.b : p.b == r ? p.a : -1;
            if (other < 0 || other == r || p.behind) continue;
            // Standing in the doorway, the opening is all round the camera: all of this room's
            // part of the screen looks through it.
            Vector4 through = rect;
            if (!p.across) {
                const Vector4& o = p.rect;
                through = Vector4(std::max(rect.x, o.x), std::max(rect.y, o.y),
                                  std::min(rect.z, o.z), std::min(rect.w, o.w));
                if (through.x > through.z || through.y > through.w) continue;
            }
            Room& next = rooms_[size_t(other)];
            if (next.seen) {
                const Vector4 grown(
                    std::min(next.rect.x, through.x), std::min(next.rect.y, through.y),
                    std::max(next.rect.z, through.z), std::max(next.rect.w, through.w));
                if (grown == next.rect) continue;
                next.rect = grown;
            } else {
                next.seen = true;
                next.rect = through;
                roomsSeen_.push_back(next.room);
            }
            roomStack_.push_back(other);
        }
    }
    return true;
}

bool RenderScene::InRoomSeen(const Vector3& centre, const Vector3& extent) const {
    bool inRoom = false, projected = false;
    Sight sight = Sight::Within;
    Vector4 rect;
    for (const Room& room : rooms_) {
        if (!MeetsRoom(room.centre, room.extent, centre, extent)) continue;
        inRoom = true;
        if (!room.seen) continue;
        if (room.rect == kWholeScreen) return true;
        if (!projected) {
            sight = ScreenRect(viewProjection_, centre, extent, rect);
            projected = true;
        }
        if (sight == Sight::Across || (sight == Sight::Within && RectsMeet(rect, room.rect)))
            return true;
    }
    return !inRoom;
}

void RenderScene::Gather(World& world, float aspect) {
    world_.Clear();
    held_.Clear();
    pendingWorld_.clear();
    pendingHeld_.clear();
    pendingTexts_.clear();
    models_.clear();
    candidates_.clear();
    rooms_.clear();
    portals_.clear();
    camera_ = nullptr;
    order_ = 0;
    if (layersOverflowed_) layerNames_.clear();  // this frame's names get the bits first
    layersOverflowed_ = false;
    for (GameObject* root : world.roots())
        if (root->activeInHierarchy()) Visit(*root, nullptr, 0, false);

    view_ = RenderView{};
    if (camera_) {
        const Transform& t = camera_->transform();
        view_.hasCamera = true;
        view_.position = t.position();
        Matrix4 pose = glm::translate(Matrix4(1.0f), view_.position) * glm::mat4_cast(t.rotation());
        view_.view = glm::inverse(pose);
        view_.projection =
            glm::perspective(glm::radians(camera_->fieldOfView), std::max(aspect, 0.01f),
                             camera_->nearClip, camera_->farClip);
        view_.background = camera_->background;
        view_.farClip = camera_->farClip;
    }

    // Portals whose rooms are not in play this frame (inactive, disabled) lead nowhere; what
    // lies in such a room is in no room, and drawn.
    std::erase_if(portals_, [&](Portal& p) {
        for (int i = 0; i < int(rooms_.size()); ++i) {
            if (rooms_[size_t(i)].room == p.portal->roomA.Get()) p.a = i;
            if (rooms_[size_t(i)].room == p.portal->roomB.Get()) p.b = i;
        }
        return p.a < 0 || p.b < 0;
    });
    viewProjection_ = view_.projection * view_.view;
    cullByRooms_ = FindRoomsSeen();
    if (!cullByRooms_) roomsSeen_.clear();

    lightCandidates_ = static_cast<int>(candidates_.size());
    lights_ = candidates_;
    if (view_.hasCamera)
        ChooseLights(lights_, view_, kMaxViewLights);
    else
        lights_.clear();

    GatherShadowCasters();

    // Meshes wholly outside the view, or in rooms behind walls, cost the rasterizer their
    // vertices, triangles and depth tests for nothing: they stay out of the frame. The rest get
    // the lights that reach them. The held item goes with the camera: only the view culls it.
    const auto planes = FrustumPlanes(viewProjection_);
    auto unseen = [&](const Vector3& centre, const Vector3& extent, bool held) {
        if (!view_.hasCamera) return false;
        if (OutsideFrustum(planes, centre, extent)) return true;
        return !held && cullByRooms_ && !InRoomSeen(centre, extent);
    };
    bool heldPass = false;
    auto outsideOrLit = [&](Pending& p) {
        Vector3 centre, extent;
        WorldBounds(p.instance.model, p.centre, p.half, centre, extent);
        if (unseen(centre, extent, heldPass)) return true;
        p.instance.lightMask = LightsReaching(centre, extent, lights_, p.layers);
        return false;
    };
    std::erase_if(pendingWorld_, outsideOrLit);
    heldPass = true;
    std::erase_if(pendingHeld_, outsideOrLit);
    for (PendingText& p : pendingTexts_) {
        Vector3 centre, extent;
        TextBounds(p.instance, centre, extent);
        if (unseen(centre, extent, p.held)) continue;
        p.instance.lightMask = LightsReaching(centre, extent, lights_, ~0u);
        (p.held ? held_ : world_).texts.push_back(p.instance);
    }
    Batch(pendingWorld_, world_);
    Batch(pendingHeld_, held_);
}

void RenderScene::GatherShadowCasters() {
    shadowLights_.clear();
    if (view_.hasCamera && shadowBudget_ > 0)
        shadowLights_ = ChooseShadowLights(lights_, view_.position, shadowBudget_);
    shadowPasses_.resize(shadowLights_.size());
    for (size_t k = 0; k < shadowLights_.size(); ++k) {
        const RenderLight& light = lights_[size_t(shadowLights_[k])];
        const auto planes = FrustumPlanes(ShadowViewProjection(light));
        pendingCasters_.clear();
        for (const Pending& p : pendingWorld_) {
            if (!p.castsShadow || p.transparent) continue;
            Vector3 centre, extent;
            WorldBounds(p.instance.model, p.centre, p.half, centre, extent);
            Vector3 outside = glm::max(glm::abs(light.position - centre) - extent, Vector3(0));
            if (glm::dot(outside, outside) >= light.range * light.range) continue;
            // The lamp's own fitting, round the light, would shadow all it lights.
            if (glm::all(glm::lessThan(glm::abs(light.position - centre), extent + 0.05f)))
                continue;
            if (OutsideFrustum(planes, centre, extent)) continue;
            pendingCasters_.push_back(p);
            pendingCasters_.back().instance.lightMask = 0;
        }
        shadowPasses_[k].Clear();
        Batch(pendingCasters_, shadowPasses_[k]);
    }
}

std::vector<int> RenderScene::ChooseShadowLights(const std::vector<RenderLight>& lights,
                                                 const Vector3& camera, int budget) {
    std::vector<int> chosen;
    const size_t n = std::min(lights.size(), size_t(kMaxViewLights));
    for (size_t i = 0; i < n; ++i) chosen.push_back(int(i));
    std::stable_sort(chosen.begin(), chosen.end(), [&](int a, int b) {
        return glm::length(lights[size_t(a)].position - camera) <
               glm::length(lights[size_t(b)].position - camera);
    });
    if (chosen.size() > size_t(std::max(budget, 0))) chosen.resize(size_t(std::max(budget, 0)));
    return chosen;
}

Matrix4 RenderScene::ShadowViewProjection(const RenderLight& light) {
    // A ceiling lamp lights the floor and the lower walls: 130 degrees down covers its pool.
    Vector3 dir = light.spot ? glm::normalize(light.direction) : Vector3(0, -1, 0);
    float fov = light.spot ? std::acos(std::clamp(light.cosOuter, -1.0f, 1.0f)) * 2.2f
                           : glm::radians(130.0f);
    fov = std::clamp(fov, glm::radians(10.0f), glm::radians(150.0f));
    Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    Matrix4 view = glm::lookAt(light.position, light.position + dir, up);
    float nearClip = std::clamp(light.range * 0.01f, 0.02f, 0.1f);
    return glm::perspective(fov, 1.0f, nearClip, std::max(light.range, nearClip * 2)) * view;
}

void RenderScene::AssignLights(RenderInstance& instance, MeshShape mesh,
                               const std::vector<RenderLight>& lights, uint32_t layers) {
    Vector3 centre, extent;
    WorldBounds(instance.model, Vector3(0), PrimitiveHalfExtents(mesh), centre, extent);
    instance.lightMask = LightsReaching(centre, extent, lights, layers);
}

uint32_t RenderScene::LayerBits(const std::vector<std::string>& names) {
    if (names.empty()) return ~0u;
    uint32_t bits = 0;
    for (const std::string& name : names) {
        auto known = std::find(layerNames_.begin(), layerNames_.end(), name);
        if (known != layerNames_.end()) {
            bits |= 1u << (known - layerNames_.begin());
        } else if (layerNames_.size() < 32) {
            bits |= 1u << layerNames_.size();
            layerNames_.push_back(name);
        } else {
            if (!layersWarned_)
                Log::Warning("more than 32 light layers; '" + name +
                             "' and the ones past it count as every layer");
            layersWarned_ = layersOverflowed_ = true;
            return ~0u;
        }
    }
    return bits;
}

void RenderScene::Visit(GameObject& object, const Color* outlineColor, float outlineWidth,
                        bool held) {
    held = held || object.layer() == kHeldItemLayer;
    for (const auto& c : object.components())
        if (auto* o = dynamic_cast<Outline*>(c.get()); o && o->enabled()) {
            outlineColor = &o->color;
            outlineWidth = o->width;
        }
    for (const auto& c : object.components()) {
        if (!c->enabled()) continue;
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) {
            const Material& m = r->material;
            Pending p;
            p.instance.model = object.transform().localToWorldMatrix();
            p.instance.color = m.color;
            p.instance.emission = r->Emission();
            p.instance.roughness = m.roughness;
            p.instance.textureScale = m.textureScale;
            p.mesh = r->mesh;
            p.model = p.part = -1;
            p.centre = Vector3(0);
            p.half = PrimitiveHalfExtents(r->mesh);
            p.texture = m.texture.empty() ? -1 : TextureIndex(m.texture);
            p.transparent = m.color.a < 0.999f;
            // A glowing part is a lamp's bulb or a screen: it sits round the light itself.
            p.castsShadow = r->castShadows && !held && glm::length(p.instance.emission) < 0.05f;
            p.layers = LayerBits(r->lightLayers);
            auto& pending = held ? pendingHeld_ : pendingWorld_;
            auto& outlines = (held ? held_ : world_).outlines;
            if (!r->model) {
                p.order = order_++;
                pending.push_back(p);
                if (outlineColor)
                    outlines.push_back({p.instance.model, r->mesh, *outlineColor, outlineWidth});
                continue;
            }
            // A model: one instance per primitive, each with the model's own material; the
            // renderer's slots add their glow.
            const Model& model = *r->model;
            p.model = ModelIndex(&model);
            p.texture = -1;
            // A figure takes the pose of its animator, or stands at rest without one.
            const std::vector<Matrix4>* joints = model.skeleton ? &model.restSkin : nullptr;
            if (joints)
                if (auto* a = object.GetComponent<SkinnedAnimator>();
                    a && a->enabled() && a->jointMatrices().size() == model.restSkin.size())
                    joints = &a->jointMatrices();
            for (size_t k = 0; k < model.primitives.size(); ++k) {
                const ModelPrimitive& prim = model.primitives[k];
                const ModelMaterial& mat = model.MaterialOf(prim);
                Pending q = p;
                q.part = int(k);
                q.instance.color = mat.baseColor;
                q.instance.emission = p.instance.emission + mat.emissive;
                q.instance.roughness = mat.roughness;
                q.instance.metallic = mat.metallic;
                q.instance.textureScale = {1, 1};
                q.centre = (prim.boundsMin + prim.boundsMax) * 0.5f;
                q.half = (prim.boundsMax - prim.boundsMin) * 0.5f;
                q.transparent = mat.blend || mat.baseColor.a < 0.999f;
                q.castsShadow = p.castsShadow && glm::length(q.instance.emission) < 0.05f;
                if (joints && !prim.joints.empty() && !joints->empty()) {
                    q.joints = joints->data();
                    q.jointCount = uint32_t(joints->size());
                    // A pose reaches out of the rest bounds (arms raised, a lunge): a generous
                    // margin keeps the figure from being culled while part of it is in view.
                    q.half += Vector3(0.6f);
                }
                q.order = order_++;
                pending.push_back(q);
                if (outlineColor)
                    outlines.push_back(
                        {q.instance.model, r->mesh, *outlineColor, outlineWidth, q.model, q.part});
            }
        } else if (auto* l = dynamic_cast<Light*>(c.get())) {
            if (l->intensity <= 0 || l->range <= 0) continue;
            candidates_.push_back(RenderLight::From(*l));
            candidates_.back().layers = LayerBits(l->lightLayers);
        } else if (auto* cam = dynamic_cast<Camera*>(c.get())) {
            if (!camera_) camera_ = cam;
        } else if (auto* room = dynamic_cast<VisibilityRoom*>(c.get())) {
            Room& r = rooms_.emplace_back();
            r.room = room;
            WorldBounds(object.transform().localToWorldMatrix(), Vector3(0), room->size * 0.5f,
                        r.centre, r.extent);
        } else if (auto* portal = dynamic_cast<VisibilityPortal*>(c.get())) {
            Portal& p = portals_.emplace_back();
            p.portal = portal;
            WorldBounds(object.transform().localToWorldMatrix(), Vector3(0), portal->size * 0.5f,
                        p.centre, p.extent);
        } else if (auto* t = dynamic_cast<WorldText*>(c.get())) {
            if (t->text.empty() || t->size <= 0 || t->color.a <= 0) continue;
            pendingTexts_.push_back({{object.transform().localToWorldMatrix(), t, 0}, held});
        }
    }
    for (Transform* child : object.transform().children()) {
        GameObject& go = child->gameObject();
        if (go.activeInHierarchy()) Visit(go, outlineColor, outlineWidth, held);
    }
}

bool RenderScene::DrawOrder(const Pending& a, const Pending& b) {
    const auto ja = reinterpret_cast<uintptr_t>(a.joints),
               jb = reinterpret_cast<uintptr_t>(b.joints);
    return std::tuple(a.transparent, a.model, a.part, ja, a.mesh, a.texture, a.instance.lightMask,
                      a.order) < std::tuple(b.transparent, b.model, b.part, jb, b.mesh, b.texture,
                                            b.instance.lightMask, b.order);
}

void RenderScene::Batch(std::vector<Pending>& pending, RenderPass& pass) {
    auto sameKind = [](const Pending& a, const Pending& b) {
        return a.transparent == b.transparent && a.mesh == b.mesh && a.texture == b.texture &&
               a.model == b.model && a.part == b.part && a.joints == b.joints;
    };
    std::sort(pending.begin(), pending.end(), DrawOrder);
    for (size_t begin = 0, end = 0; begin < pending.size(); begin = end) {
        for (end = begin + 1; end < pending.size() && sameKind(pending[begin], pending[end]);)
            ++end;
        MergeLightSets(pending, begin, end);
    }
    for (const Pending& p : pending) {
        const RenderBatch* last = pass.batches.empty() ? nullptr : &pass.batches.back();
        if (!last || last->mesh != p.mesh || last->texture != p.texture ||
            last->transparent != p.transparent || last->lightMask != p.instance.lightMask ||
            last->model != p.model || last->part != p.part || last->joints != p.joints)
            pass.batches.push_back({p.mesh, p.texture, p.transparent, p.instance.lightMask,
                                    static_cast<uint32_t>(pass.instances.size()), 0, p.model,
                                    p.part, p.joints, p.jointCount});
        pass.instances.push_back(p.instance);
        ++pass.batches.back().count;
    }
}

void RenderScene::MergeLightSets(std::vector<Pending>& pending, size_t begin, size_t end) {
    // The distinct masks, sorted already. While there are too many, the set with the fewest
    // meshes joins the one it adds the fewest lights to; its meshes take the union.
    std::vector<LightSet>& sets = lightSets_;
    sets.clear();
    for (size_t i = begin; i < end; ++i) {
        uint32_t m = pending[i].instance.lightMask;
        if (sets.empty() || sets.back().mask != m) sets.push_back({m, 0});
        ++sets.back().meshes;
    }
    if (sets.size() <= size_t(kMaxLightSetsPerKind)) return;
    auto bits = [](uint32_t m) { return std::popcount(m); };
    while (sets.size() > size_t(kMaxLightSetsPerKind)) {
        size_t from = 0;
        for (size_t i = 1; i < sets.size(); ++i)
            if (sets[i].meshes < sets[from].meshes) from = i;
        size_t into = from == 0 ? 1 : 0;
        for (size_t i = 0; i < sets.size(); ++i) {
            if (i == from) continue;
            int cost = bits(sets[i].mask | sets[from].mask) - bits(sets[i].mask);
            int best = bits(sets[into].mask | sets[from].mask) - bits(sets[into].mask);
            if (cost < best) into = i;
        }
        const uint32_t oldMask = sets[from].mask, intoMask = sets[into].mask;
        const uint32_t merged = intoMask | oldMask;
        for (size_t i = begin; i < end; ++i) {
            uint32_t& m = pending[i].instance.lightMask;
            if (m == oldMask || m == intoMask) m = merged;
        }
        sets[into] = {merged, sets[into].meshes + sets[from].meshes};
        sets.erase(sets.begin() + std::ptrdiff_t(from));
        if (into > from) --into;
        // The sets were distinct, so only the union can equal one already listed: fold it in.
        for (size_t j = 0; j < sets.size(); ++j)
            if (j != into && sets[j].mask == merged) {
                sets[into].meshes += sets[j].meshes;
                sets.erase(sets.begin() + std::ptrdiff_t(j));
                break;
            }
    }
    std::sort(pending.begin() + std::ptrdiff_t(begin), pending.begin() + std::ptrdiff_t(end),
              DrawOrder);
}

int RenderScene::ModelIndex(const Model* model) {
    for (size_t i = 0; i < models_.size(); ++i)
        if (models_[i] == model) return static_cast<int>(i);
    models_.push_back(model);
    return static_cast<int>(models_.size() - 1);
}

int RenderScene::TextureIndex(const std::string& path) {
    for (size_t i = 0; i < textures_.size(); ++i)
        if (textures_[i] == path) return static_cast<int>(i);
    textures_.push_back(path);
    return static_cast<int>(textures_.size() - 1);
}

void RenderScene::ChooseLights(std::vector<RenderLight>& lights, const RenderView& view,
                               size_t maxLights) {
    auto planes = FrustumPlanes(view.projection * view.view);
    for (RenderLight& l : lights) {
        bool inside = true;
        for (const Vector4& p : planes)
            if (glm::dot(Vector3(p), l.position) + p.w < -l.range) inside = false;
        // A spot shining away from the view still lights what the camera sees only if its cone
        // reaches the frustum; the sphere test keeps it, which errs on the side of light.
        float brightness = std::max({l.color.x, l.color.y, l.color.z});
        float distance = glm::length(l.position - view.position);
        l.score = inside ? brightness * l.range / (l.range + distance) : -1;
    }
    lights.erase(std::remove_if(lights.begin(), lights.end(),
                                [](const RenderLight& l) { return l.score < 0; }),
                 lights.end());
    std::stable_sort(lights.begin(), lights.end(),
                     [](const RenderLight& a, const RenderLight& b) { return a.score > b.score; });
    if (lights.size() > maxLights) lights.resize(maxLights);
}

}  // namespace engine
