// navmesh_bake.h — a navmesh built ahead by the content tools and stored beside its scene
// (scenes/game.json -> scenes/game.navmesh), so a scene starts without paying for Recast. The
// file carries a key of what the navmesh was built from (every static box's triangles and the
// build settings) and a checksum of its data: a bake whose key differs from the scene's own is
// stale and is not used, one whose data is damaged is refused.
//
//   "ABNAVMSH"  u32 version  u64 key  u64 checksum  i32 polygons  u32 size  size bytes of
//   Detour navmesh data (one tile), all little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class NavmeshBake {
public:
    static constexpr uint32_t kVersion = 1;
    // Larger than any one-tile navmesh a level of ours makes; a bigger file is not a bake.
    static constexpr uint32_t kMaxDataBytes = 64u << 20;

    uint64_t key = 0;
    int polygons = 0;
    std::vector<uint8_t> data;

    // The bake's place for the scene file at `scenePath`: ".json" becomes ".navmesh".
    static std::string PathFor(const std::string& scenePath);
    // 64-bit FNV-1a over `size` bytes, continuing from `hash`.
    static uint64_t Hash(const void* bytes, size_t size, uint64_t hash = 14695981039346656037ull);

    std::vector<uint8_t> Encode() const;
    // False, with the reason, for anything that is not a whole, undamaged bake of this version.
    bool Decode(const std::vector<uint8_t>& bytes, std::string& why);
};

}  // namespace engine
