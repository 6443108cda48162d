// navigation.h — the navmesh of the loaded scene, built with Recast from its static colliders
// (boxes without a rigidbody, triggers left out): the tops of those on `floorLayer` are walkable,
// those on `obstacleLayers` block; paths are searched with Detour. Built once, on first use after
// a scene starts (the first NavAgent to start asks for it), dropped when the scene unloads;
// Rebuild() builds it again from what is there now.
// A static box that moves (a puzzle's sliding door) changes what can be walked: once every box
// that moved since the build has stood still for kSettleFrames, the next query rebuilds, so a
// door opened by a puzzle leads somewhere. Checking costs one pose compare per box per query;
// the rebuild is paid once per settled move, not while the door slides.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/facility.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/navigation/navmesh_bake.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace engine {

class World;
class BoxCollider;

struct NavigationSettings {
    int floorLayer = 20;
    // Everything but the floors, the usable objects (doors swing, items are carried) and the held
    // item's renderers.
    uint32_t obstacleLayers = ~((1u << 20) | (1u << 10) | (1u << 11));
    float cellSize = 0.15f;
    float cellHeight = 0.1f;
    float agentRadius = 0.3f;
    float agentHeight = 1.8f;
    float agentMaxClimb = 0.3f;
    float agentMaxSlope = 45;
};

class Navigation : public Facility {
public:
    explicit Navigation(World& world);
    ~Navigation() override;

    NavigationSettings settings;

    // Builds the navmesh unless it is built; false when the scene has no floor to walk on.
    bool EnsureBuilt();
    bool Rebuild();
    bool built() const { return query_ != nullptr; }
    int polygonCount() const { return polygons_; }
    // True when the navmesh in use came from the scene's bake (see NavmeshBake).
    bool fromBake() const { return bakeUsed_; }
    // Writes the navmesh in use, with the key of what it was built from, as a bake at `path`.
    bool SaveBake(const std::string& path, std::string& error) const;

    // Both build the navmesh first if need be.
    // The nearest point of the navmesh within `reach` (horizontally; twice that vertically).
    bool SamplePosition(const Vector3& point, float reach, Vector3& onMesh);
    // The corners of the straight path from `from` to `to` (both snapped to the navmesh), the
    // snapped start first; false when either end is off the mesh. A `to` that cannot be reached
    // gives the path to the nearest reachable point.
    bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners);

    void BeforeSceneUnload() override;

    static constexpr uint64_t kSettleFrames = 15;

    struct Soup;

private:
    void Clear();
    uint64_t KeyOf(const Soup& soup) const;
    bool LoadBake();
    static bool ReadBakeFile(const std::string& path, std::vector<uint8_t>& bytes);
    // Makes the mesh and its query from Detour data; true when the mesh took navData (built()
    // tells whether the query could be made too).
    bool InitMesh(unsigned char* navData, int size, int polygons);
    // True when boxes moved since the build and all of them have settled.
    bool ObstaclesSettledElsewhere();

    struct Obstacle {
        Ref<BoxCollider> box;
        Matrix4 built;     // its pose when the navmesh was built
        Matrix4 lastSeen;  // its pose at the last check, and the frame that pose began
        uint64_t seenSince = 0;
        bool builtEnabled = true;
    };
    std::vector<Obstacle> obstacles_;

    World& world_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    int polygons_ = 0;
    bool tried_ = false;  // built (or found nothing to build) for this scene
    bool bakeUsed_ = false;
    NavmeshBake built_;  // what the navmesh in use was made from, for SaveBake
};

}  // namespace engine
