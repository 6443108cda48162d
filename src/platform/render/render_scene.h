// render_scene.h — what the renderer draws this frame, gathered from the world on the CPU: the
// view of the first enabled camera, the instances of every visible mesh renderer grouped into
// batches that one instanced draw each can render, the outlined instances, the world texts, the
// held item (layer 11) apart from the world, and the few lights that matter most for this view.
// Kept free of GL so that headless tests can check what a frame would draw.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

class World;
class GameObject;
class Camera;
class Light;
class WorldText;
class Model;
class VisibilityRoom;
class VisibilityPortal;

inline constexpr int kHeldItemLayer = 11;
inline constexpr int kMaxViewLights = 8;
// Batches of one mesh, texture and blending that differ in their light sets, at most; past
// that the closest sets merge, so a frame's draw calls stay bounded.
inline constexpr int kMaxLightSetsPerKind = 16;

struct RenderView {
    bool hasCamera = false;
    Vector3 position{0, 0, 0};
    Matrix4 view{1.0f};
    Matrix4 projection{1.0f};
    Color background{0, 0, 0, 1};
    float farClip = 80;
};

// One mesh renderer as the GPU sees it: material values travel with the instance, so only the
// mesh and the texture split batches.
struct RenderInstance {
    Matrix4 model{1.0f};
    Color color;
    Vector3 emission{0, 0, 0};
    float roughness = 0.8f;
    Vector2 textureScale{1, 1};
    float metallic = 0;  // a model's material; primitives are never metal
    // The view's lights whose reach touches this mesh's bounds: bit i for RenderScene::lights()[i].
    // The lit pass shades a mesh with these only, so a wall far from every lamp pays for none.
    uint32_t lightMask = 0;
};

struct RenderBatch {
    MeshShape mesh = MeshShape::Box;
    int texture = -1;          // index into RenderScene::textures, -1 for none
    bool transparent = false;  // colour alpha below 1: blended after the opaque batches
    // The lights the batch is shaded with: every instance's own, or more (a light beyond a
    // mesh's reach adds nothing to it, only cost).
    uint32_t lightMask = 0;
    uint32_t first = 0;  // into RenderScene::instances
    uint32_t count = 0;
    // A model's primitive instead of `mesh`: RenderScene::models()[model].primitives[part].
    int model = -1, part = -1;
    // A skinned primitive's joint matrices (valid for the frame), drawn one figure a batch.
    const Matrix4* joints = nullptr;
    uint32_t jointCount = 0;
};

struct OutlineInstance {
    Matrix4 model{1.0f};
    MeshShape mesh = MeshShape::Box;
    Color color;
    float width = 3;                 // pixels at 720p
    int modelIndex = -1, part = -1;  // a model's primitive, as RenderBatch's model and part
};

struct RenderLight {
    Vector3 position{0, 0, 0};
    Vector3 direction{0, 0, -1};  // spots shine along their -Z
    Vector3 color{1, 1, 1};       // colour times intensity
    float range = 6;
    bool spot = false;
    float cosOuter = -1, cosInner = -1;
    float score = 0;
    uint32_t layers = ~0u;  // the light layers it lights, as bits of RenderScene::LayerBits

    // A light as the renderer and the ambient bake see it, at its object's pose.
    static RenderLight From(const Light& light);
};

// An enabled world text with something to show, at its object's pose.
struct TextInstance {
    Matrix4 model{1.0f};
    const WorldText* text = nullptr;  // valid for the frame it was gathered in
    uint32_t lightMask = 0;           // as RenderInstance::lightMask, for its place
};

// One pass of the frame: the world, or the held item drawn over it.
struct RenderPass {
    std::vector<RenderInstance> instances;
    std::vector<RenderBatch> batches;
    std::vector<OutlineInstance> outlines;
    std::vector<TextInstance> texts;
    void Clear() {
        instances.clear();
        batches.clear();
        outlines.clear();
        texts.clear();
    }
};

class RenderScene {
public:
    // Rebuilds the frame's draw lists for a screen of `aspect` width over height.
    void Gather(World& world, float aspect);

    const RenderView& view() const { return view_; }
    const RenderPass& world() const { return world_; }
    const RenderPass& held() const { return held_; }
    // The chosen lights, most relevant first (at most kMaxViewLights).
    const std::vector<RenderLight>& lights() const { return lights_; }
    const std::vector<std::string>& textures() const { return textures_; }
    // The models drawn this frame, in the order first met; batches index them.
    const std::vector<const Model*>& models() const { return models_; }
    int lightCandidates() const { return lightCandidates_; }
    // The rooms the camera sees into this frame, its own first; empty when it stands in no
    // room (or the scene has none), and then nothing is left out for lying behind a wall.
    const std::vector<const VisibilityRoom*>& roomsSeen() const { return roomsSeen_; }

    // How many of the chosen lights cast shadows, from the next Gather on (0: none).
    void SetShadowBudget(int lights) { shadowBudget_ = lights; }
    // The lights that cast shadows this frame, as indices into lights().
    const std::vector<int>& shadowLights() const { return shadowLights_; }
    // What each shadow light's map draws, by the order of shadowLights(): the opaque meshes
    // that cast shadows within its reach and its map's view, those outside the camera's view
    // included (a chair behind the player still shadows the floor ahead).
    const std::vector<RenderPass>& shadowPasses() const { return shadowPasses_; }

    // The nearest `budget` lights to the camera, nearest first. By distance alone, not
    // brightness: a flickering lamp keeps its shadow through its dim moments, so the flicker
    // darkens and lightens the shadow instead of switching it.
    static std::vector<int> ChooseShadowLights(const std::vector<RenderLight>& lights,
                                               const Vector3& camera, int budget);
    // The view-projection of a light's shadow map: a spot looks along its cone, a point lamp
    // (the building's ceiling lamps) down over the pool of light under it.
    static Matrix4 ShadowViewProjection(const RenderLight& light);

    // The lights that matter most to a view: those whose reach touches the view frustum, ranked
    // by how strongly they can light what is near the camera.
    static void ChooseLights(std::vector<RenderLight>& candidates, const RenderView& view,
                             size_t maxLights);
    // Fills `instance`'s light mask from `lights` (at most kMaxViewLights): those that share
    // one of the mesh's light `layers` and whose sphere of reach meets the world bounds of
    // `mesh` under the instance's model matrix.
    static void AssignLights(RenderInstance& instance, MeshShape mesh,
                             const std::vector<RenderLight>& lights, uint32_t layers = ~0u);
    // Light layer names as bits, one per name in the order first met; no names is every
    // layer. Past 32 names the rest count as every layer, so nothing goes unlit.
    uint32_t LayerBits(const std::vector<std::string>& names);

private:
    struct Pending {
        RenderInstance instance;
        MeshShape mesh;
        int model, part;
        Vector3 centre, half;  // local bounds
        int texture;
        bool transparent;
        bool castsShadow;
        uint32_t layers;
        uint64_t order;
        const Matrix4* joints = nullptr;
        uint32_t jointCount = 0;
    };
    // A room as the frame sees it: its world box, and the part of the screen (x0, y0, x1, y1
    // in normalised device coordinates) through which the camera sees into it, if it does.
    struct Room {
        const VisibilityRoom* room;
        Vector3 centre, extent;
        bool seen = false;
        Vector4 rect{0};
    };
    struct Portal {
        const VisibilityPortal* portal;
        int a = -1, b = -1;  // into rooms_
        Vector3 centre, extent;
        // Where it lands on the screen this frame: behind the camera, across its plane (the
        // camera in the doorway), or within `rect`.
        bool behind = false, across = false;
        Vector4 rect{0};
    };
    // Walks the portals from the camera's room through the part of the view each leaves
    // open, marking the rooms reached; false when the camera is in no room.
    bool FindRoomsSeen();
    // Whether a box in the world may show: it lies in no room, or in a room seen, within the
    // part of the screen that room shows through.
    bool InRoomSeen(const Vector3& centre, const Vector3& extent) const;
    void Visit(GameObject& object, const Color* outlineColor, float outlineWidth, bool held);
    // Draw order: opaque before blended, then by mesh, texture and light mask, so that each
    // batch is a run; ties keep the hierarchy's order.
    static bool DrawOrder(const Pending& a, const Pending& b);
    void Batch(std::vector<Pending>& pending, RenderPass& pass);
    // Fills shadowPasses_ from the meshes gathered, before the view's culling.
    void GatherShadowCasters();
    // Caps the distinct light masks of pending[begin, end) (one mesh, texture and blending).
    void MergeLightSets(std::vector<Pending>& pending, size_t begin, size_t end);
    struct LightSet {
        uint32_t mask;
        size_t meshes;
    };
    std::vector<LightSet> lightSets_;
    int TextureIndex(const std::string& path);
    int ModelIndex(const Model* model);

    RenderView view_;
    RenderPass world_, held_;
    std::vector<Pending> pendingWorld_, pendingHeld_;
    struct PendingText {
        TextInstance instance;
        bool held;
    };
    std::vector<PendingText> pendingTexts_;
    std::vector<RenderLight> candidates_, lights_;
    std::vector<std::string> textures_;
    std::vector<const Model*> models_;
    std::vector<std::string> layerNames_;
    bool layersOverflowed_ = false, layersWarned_ = false;
    Camera* camera_ = nullptr;
    int lightCandidates_ = 0;
    uint64_t order_ = 0;
    int shadowBudget_ = 0;
    std::vector<int> shadowLights_;
    std::vector<RenderPass> shadowPasses_;
    std::vector<Pending> pendingCasters_;
    std::vector<Room> rooms_;
    std::vector<Portal> portals_;
    std::vector<const VisibilityRoom*> roomsSeen_;
    std::vector<int> roomStack_;
    bool cullByRooms_ = false;
    Matrix4 viewProjection_{1.0f};
};

}  // namespace engine
