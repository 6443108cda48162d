/*
 * Builds a navmesh from the scene's static box colliders with Recast and answers path and
 * nearest-point queries on it with Detour. Rebuild gathers the boxes into a triangle soup, hashes
 * it into a key, and on a scene's first build tries the baked file with that key; otherwise
 * BuildNavData makes the data. Either way InitMesh hands the bytes to Detour. The queries call
 * EnsureBuilt first, which rebuilds once boxes have moved and come to rest. built_ keeps a copy of
 * the data with its key and polygon count, which SaveBake writes out.
 */
#include "platform/navigation/navigation.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/files/file_source.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"

namespace engine {

// The triangles of every static box, with what Recast may walk on.
struct Navigation::Soup {
    // Three floats a vertex, three vertex indices a triangle and one area a triangle; Recast reads
    // the arrays side by side, so they must grow together.
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
};

namespace {

// The flag BuildNavData sets and both query filters ask for. Bakes store it while their key does
// not cover it, so a new value needs new bakes.
constexpr unsigned short kWalkFlag = 1;
// Half sizes of the box searched around each end of a path: 2 to the sides, 4 up and down.
const float kExtents[3] = {2, 4, 2};

// The 12 triangles of a box collider in world space; the up-facing ones walkable on floors.
void AddBox(const BoxCollider& box, bool floor, Navigation::Soup& soup) {
    const Matrix4& m = box.transform().localToWorldMatrix();
    Vector3 half = box.size * 0.5f;
    int base = static_cast<int>(soup.verts.size() / 3);
    // The bits of i choose the side on x, y and z: corner 5 (binary 101) is +x, -y, +z. The face
    // table below relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        Vector3 local = box.center + Vector3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                             (i & 4) ? half.z : -half.z);
        Vector4 w = m * Vector4(local, 1);
        soup.verts.insert(soup.verts.end(), {w.x, w.y, w.z});
    }
    // Each row goes round its face's edge, so the fan below splits it into two triangles without
    // overlap: corners 0, 1, 2 and then 0, 2, 3 of the row.
    static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& f : kFaces)
        for (int t = 0; t < 2; ++t) {
            int a = base + f[0], b = base + f[1 + t], c = base + f[2 + t];
            // These pointers hold only while soup.verts does not grow, so all eight corners are
            // added before this loop.
            const float* va = &soup.verts[a * 3];
            const float* vb = &soup.verts[b * 3];
            const float* vc = &soup.verts[c * 3];
            Vector3 n = glm::cross(Vector3(vb[0] - va[0], vb[1] - va[1], vb[2] - va[2]),
                                   Vector3(vc[0] - va[0], vc[1] - va[1], vc[2] - va[2]));
            float len = glm::length(n);
            // n.y over the length is the cosine of the slope, so 0.7 admits slopes up to about 45
            // degrees. A triangle without area has no normal and is refused before the division.
            bool flat = len > 0 && std::abs(n.y) / len > 0.7f;
            soup.tris.insert(soup.tris.end(), {a, b, c});
            // Triangles that are not walkable still go in, as they are solid to Recast: they block
            // the way and limit the headroom.
            soup.areas.push_back(floor && flat ? RC_WALKABLE_AREA : RC_NULL_AREA);
        }
}

}  // namespace

Navigation::Navigation(World& world) : world_(world) {}

Navigation::~Navigation() {
    Clear();
}

// Frees the query before the mesh it points into; both calls accept null. It leaves tried_,
// obstacles_ and built_ alone, which Rebuild and BeforeSceneUnload set themselves.
void Navigation::Clear() {
    bakeUsed_ = false;
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
    polygons_ = 0;
}

void Navigation::BeforeSceneUnload() {
    Clear();
    obstacles_.clear();
    // Lets the next scene build its navmesh, and makes that build count as the first, which may
    // use a bake.
    tried_ = false;
}

// tried_ stays set after a failed build, so a scene without a navmesh does not build again on each
// query, only when one of its boxes has settled elsewhere.
bool Navigation::EnsureBuilt() {
    if (!tried_ || ObstaclesSettledElsewhere()) Rebuild();
    return built();
}

// Compares each box with its pose in the last build and with the pose last seen here. True when at
// least one differs from the build and all that differ have held their pose for kSettleFrames: a
// door last seen moving at frame 100 counts from frame 100 + kSettleFrames. One box still moving
// holds back the rebuild for all, and a box back in its built pose asks for none.
bool Navigation::ObstaclesSettledElsewhere() {
    const uint64_t now = world_.time().frameCount;
    bool moved = false, settled = true;
    for (Obstacle& o : obstacles_) {
        BoxCollider* box = o.box.Get();
        bool enabled = box && box->isActiveAndEnabled();
        // A destroyed box keeps its last pose and counts as disabled, so its going is noticed
        // through builtEnabled.
        Matrix4 pose = box ? box->transform().localToWorldMatrix() : o.lastSeen;
        if (pose != o.lastSeen) {
            o.lastSeen = pose;
            o.seenSince = now;
        }
        if (enabled != o.builtEnabled || pose != o.built) {
            moved = true;
            settled &= now - o.seenSince >= kSettleFrames;
        }
    }
    return moved && settled;
}

// Recast's build of `soup`, into Detour navmesh data (dtAlloc'd); null when nothing walkable.
static unsigned char* BuildNavData(const Navigation::Soup& soup, const NavigationSettings& s,
                                   int& navDataSize, int& polygons) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Recast wants these in whole cells. Height and radius round up and climb rounds down, so the
    // mesh never promises more room than the agent has: with cells 0.2 high, a height of 1.7
    // becomes 9 cells and a climb of 0.5 becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas are counted in cells: with a cell size of 0.1, 64 cells are 0.64 square metres.
    // The fixed numbers in this block are not part of the bake's key, so changing them needs new
    // bakes.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Six is the most vertices Detour takes for a polygon.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6 * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    int nverts = static_cast<int>(soup.verts.size() / 3);
    int ntris = static_cast<int>(soup.tris.size() / 3);
    rcCalcBounds(soup.verts.data(), nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    unsigned char* navData = nullptr;
    navDataSize = 0;
    polygons = 0;
    // Runs once; a break at a failed step leads to the frees below. The pointers start null, which
    // the free functions accept, so it does not matter how far the build came.
    do {
        if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                                 cfg.ch))
            break;
        if (!rcRasterizeTriangles(&ctx, soup.verts.data(), nverts, soup.tris.data(),
                                  soup.areas.data(), ntris, *solid, cfg.walkableClimb))
            break;
        // Runs before the other two filters, because it makes low obstacles next to walkable
        // ground walkable and could otherwise hand back what they take away.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
        chf = rcAllocCompactHeightfield();
        if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
            break;
        // Takes the agent's radius off the edges, so that a path can then be searched as if for a
        // point.
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) break;
        // rcBuildRegions grows its regions from this distance field, so it has to come first.
        if (!rcBuildDistanceField(&ctx, *chf)) break;
        if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) break;
        cset = rcAllocContourSet();
        if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) break;
        pmesh = rcAllocPolyMesh();
        if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) break;
        dmesh = rcAllocPolyMeshDetail();
        if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                   cfg.detailSampleMaxError, *dmesh))
            break;
        if (pmesh->npolys == 0) break;
        for (int i = 0; i < pmesh->npolys; ++i)
            pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

        dtNavMeshCreateParams params{};
        params.verts = pmesh->verts;
        params.vertCount = pmesh->nverts;
        params.polys = pmesh->polys;
        params.polyAreas = pmesh->areas;
        params.polyFlags = pmesh->flags;
        params.polyCount = pmesh->npolys;
        params.nvp = pmesh->nvp;
        params.detailMeshes = dmesh->meshes;
        params.detailVerts = dmesh->verts;
        params.detailVertsCount = dmesh->nverts;
        params.detailTris = dmesh->tris;
        params.detailTriCount = dmesh->ntris;
        // Detour wants these three in world units, not in the cells that cfg holds.
        params.walkableHeight = s.agentHeight;
        params.walkableRadius = s.agentRadius;
        params.walkableClimb = s.agentMaxClimb;
        rcVcopy(params.bmin, pmesh->bmin);
        rcVcopy(params.bmax, pmesh->bmax);
        params.cs = cfg.cs;
        params.ch = cfg.ch;
        params.buildBvTree = true;
        if (!dtCreateNavMeshData(&params, &navData, &navDataSize)) navData = nullptr;
        polygons = pmesh->npolys;
    } while (false);
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
    return navData;
}

// Each hash is the seed of the next, so the order of the boxes counts as well as their shape.
// Coordinates of 1.50001 and 1.50002 both become 15000 and give the same key.
uint64_t Navigation::KeyOf(const Soup& soup) const {
    uint64_t key = NavmeshBake::Hash(&settings, sizeof settings);
    // Corners to a tenth of a millimetre: another compiler's or C library's last bit of a sine
    // must not make a good bake stale.
    for (float v : soup.verts) {
        const int64_t q = std::llround(static_cast<double>(v) * 10000);
        key = NavmeshBake::Hash(&q, sizeof q, key);
    }
    key = NavmeshBake::Hash(soup.tris.data(), soup.tris.size() * sizeof(int), key);
    return NavmeshBake::Hash(soup.areas.data(), soup.areas.size(), key);
}

bool Navigation::Rebuild() {
    // Has to be read before tried_ is set below.
    const bool firstOfScene = !tried_;
    Clear();
    tried_ = true;
    obstacles_.clear();
    const uint64_t now = world_.time().frameCount;
    const NavigationSettings& s = settings;
    Soup soup;
    bool anyFloor = false;
    for (BoxCollider* box : world_.FindObjectsByType<BoxCollider>()) {
        // Triggers do not block, and boxes on a rigidbody may move at any time, so neither belongs
        // in a static mesh.
        if (!box->isActiveAndEnabled() || box->isTrigger || box->attachedRigidbody()) continue;
        int layer = box->gameObject().layer();
        bool floor = layer == s.floorLayer;
        // obstacleLayers has one bit a layer: layer 3 is tested with 8. The floor layer goes in
        // whether or not its bit is set.
        if (!floor && !(s.obstacleLayers & (1u << layer))) continue;
        anyFloor |= floor;
        AddBox(*box, floor, soup);
        const Matrix4& pose = box->transform().localToWorldMatrix();
        // Recorded before the floor test, so that a scene without a floor is still watched for
        // changes.
        obstacles_.push_back({box, pose, pose, now, true});
    }
    if (!anyFloor) return false;

    built_ = {};
    // LoadBake compares the file's key with this one, so it must be set before the call.
    built_.key = KeyOf(soup);
    // The scene's first navmesh comes from its bake when the bake was made from this very
    // geometry; later ones (a door that moved) are built, as no bake knows them.
    if (firstOfScene && LoadBake()) return true;

    int size = 0, polygons = 0;
    unsigned char* navData = BuildNavData(soup, s, size, polygons);
    // Copied before InitMesh, as the mesh takes the buffer over and Detour writes its links into
    // it. The copy keeps the bytes fit for a bake.
    if (navData) built_.data.assign(navData, navData + size);
    built_.polygons = polygons;
    const bool taken = navData && InitMesh(navData, size, polygons);
    // Only a refused buffer is freed here; one that was taken goes with the mesh.
    if (navData && !taken) dtFree(navData);
    if (!built()) {
        Log::Warning("navigation: no navmesh could be built from the floors of this scene");
        Clear();
        built_ = {};
        return false;
    }
    return true;
}

// The result says who owns navData, not whether the mesh works: false leaves it to the caller to
// free. When only the query fails, Clear has already freed the data with the mesh and the result
// is still true, so callers check built() as well.
bool Navigation::InitMesh(unsigned char* navData, int size, int polygons) {
    mesh_ = dtAllocNavMesh();
    // The mesh owns navData from here on, when it takes it.
    if (dtStatusFailed(mesh_->init(navData, size, DT_TILE_FREE_DATA))) {
        dtFreeNavMesh(mesh_);
        mesh_ = nullptr;
        return false;
    }
    query_ = dtAllocNavMeshQuery();
    if (dtStatusFailed(query_->init(mesh_, 2048)))
        Clear();  // navData goes with the mesh
    else
        polygons_ = polygons;
    return true;
}

// The byte count Detour's own builder gives a one-tile mesh of this header's counts.
static size_t TileBytes(const dtMeshHeader& h) {
    // Detour pads each array to four bytes: 13 becomes 16.
    auto align = [](size_t n) { return (n + 3) & ~size_t(3); };
    // A negative count in a damaged header becomes 0 and not a huge unsigned size.
    const auto count = [](int n) { return static_cast<size_t>(n < 0 ? 0 : n); };
    return align(sizeof(dtMeshHeader)) + align(sizeof(float) * 3 * count(h.vertCount)) +
           align(sizeof(dtPoly) * count(h.polyCount)) +
           align(sizeof(dtLink) * count(h.maxLinkCount)) +
           align(sizeof(dtPolyDetail) * count(h.detailMeshCount)) +
           align(sizeof(float) * 3 * count(h.detailVertCount)) +
           align(sizeof(unsigned char) * 4 * count(h.detailTriCount)) +
           align(sizeof(dtBVNode) * count(h.bvNodeCount)) +
           align(sizeof(dtOffMeshConnection) * count(h.offMeshConCount));
}

// Tests the file step by step and returns false at the first mismatch, upon which Rebuild builds
// the mesh itself. built_ is replaced only at the end, so a failed try leaves the key Rebuild
// computed in place.
bool Navigation::LoadBake() {
    bakeUsed_ = false;
    const std::string& scene = world_.scenes().activePath;
    if (scene.empty()) return false;  // a world built in code has no bake
    const std::string path = NavmeshBake::PathFor(scene);
    auto once = [&](LogLevel level, const std::string& what) {
        // Shared by all calls for the whole run, so loading a scene again does not repeat the same
        // message.
        static std::set<std::string> said;
        if (said.insert(path + what).second)
            Log::Write(level, "navigation: " + path + ": " + what + "; built at start instead");
    };
    std::vector<uint8_t> bytes;
    if (!ReadBakeFile(path, bytes)) {
        once(LogLevel::Info, "no bake");
        return false;
    }
    NavmeshBake bake;
    std::string why;
    if (!bake.Decode(bytes, why)) {
        once(LogLevel::Warning, why);
        return false;
    }
    if (bake.key != built_.key) {
        once(LogLevel::Warning, "stale: the level changed since it was baked");
        return false;
    }
    if (bake.data.size() < sizeof(dtMeshHeader)) {
        once(LogLevel::Warning, "its navmesh data is cut short");
        return false;
    }
    dtMeshHeader header;
    // Copied out, since a byte vector's contents need not be read in place as a header. Detour
    // lays out its arrays by the counts in it, so they must add up to exactly the size of the
    // data.
    std::memcpy(&header, bake.data.data(), sizeof header);
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION ||
        TileBytes(header) != bake.data.size()) {
        once(LogLevel::Warning, "its navmesh data does not match this game's Detour");
        return false;
    }
    // Must come from dtAlloc, because the mesh releases it with Detour's own free.
    auto* navData = static_cast<unsigned char*>(dtAlloc(bake.data.size(), DT_ALLOC_PERM));
    std::memcpy(navData, bake.data.data(), bake.data.size());
    const bool taken = InitMesh(navData, static_cast<int>(bake.data.size()), bake.polygons);
    if (!taken) dtFree(navData);
    if (!built()) {
        once(LogLevel::Warning, "Detour refused its navmesh data");
        return false;
    }
    built_ = std::move(bake);
    bakeUsed_ = true;
    return true;
}

bool Navigation::ReadBakeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::string error;
    // The reason is dropped, so a missing file and an unreadable one both end as "no bake".
    return FileSource::Current().Read(path, bytes, error);
}

bool Navigation::SaveBake(const std::string& path, std::string& error) const {
    if (built_.data.empty()) {
        error = "no navmesh built to bake";
        return false;
    }
    const std::vector<uint8_t> bytes = built_.Encode();
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + temp;
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path;
        return false;
    }
    return true;
}

// Writes onMesh only on success; NavAgent::Warp relies on its own value staying otherwise. The
// search reaches twice as far up and down as to the sides: a reach of 2 searches 4 vertically.
bool Navigation::SamplePosition(const Vector3& point, float reach, Vector3& onMesh) {
    if (!EnsureBuilt()) return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(kWalkFlag);
    const float extents[3] = {reach, reach * 2, reach};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(&point.x, extents, &filter, &ref, nearest)) || !ref)
        return false;
    onMesh = {nearest[0], nearest[1], nearest[2]};
    return true;
}

bool Navigation::FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) {
    corners.clear();
    if (!EnsureBuilt()) return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(kWalkFlag);
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    query_->findNearestPoly(&from.x, kExtents, &filter, &startRef, start);
    query_->findNearestPoly(&to.x, kExtents, &filter, &endRef, end);
    // A ref stays 0 when no walkable polygon lies within kExtents of that end, so the refs are
    // tested instead of the statuses.
    if (!startRef || !endRef) return false;
    // Also limits the length of a path: a longer one is cut to its first 256 polygons and then
    // treated as partial, below.
    constexpr int kMaxPolys = 256;
    dtPolyRef path[kMaxPolys];
    int count = 0;
    if (dtStatusFailed(
            query_->findPath(startRef, endRef, start, end, &filter, path, &count, kMaxPolys)) ||
        count == 0)
        return false;
    // A partial path ends at the nearest point of the last polygon it reached.
    if (path[count - 1] != endRef) query_->closestPointOnPoly(path[count - 1], end, end, nullptr);
    float straight[kMaxPolys * 3];
    int n = 0;
    // Pulls the path tight through the polygons, leaving corners where it turns. The first is the
    // start snapped to the mesh, which NavAgent::SearchPath removes.
    if (dtStatusFailed(query_->findStraightPath(start, end, path, count, straight, nullptr, nullptr,
                                                &n, kMaxPolys)))
        return false;
    for (int i = 0; i < n; ++i)
        corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
    return !corners.empty();
}

}  // namespace engine
