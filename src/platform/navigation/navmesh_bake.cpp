/*
 * Turns a navmesh bake into a flat byte buffer and back, and names its file; reading and writing
 * the disk is left to callers. Encode writes a fixed header and then the data, and Decode reads
 * the same fields at fixed offsets, so a change to the layout has to be made in both. Hash
 * supplies the data checksum on both sides. Decode compares no keys: it hands the stored one back
 * for the caller to judge staleness.
 */
#include "platform/navigation/navmesh_bake.h"

#include <cstring>

namespace engine {

namespace {

constexpr char kMagic[8] = {'A', 'B', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr size_t kHeaderBytes = 8 + 4 + 8 + 8 + 4 + 4;

// Shifting out the low byte first fixes the file's byte order whatever the host's: 258 in 4 bytes
// becomes 2, 1, 0, 0.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t Get(const uint8_t* in, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
    return value;
}

}  // namespace

std::string NavmeshBake::PathFor(const std::string& scenePath) {
    const std::string json = ".json";
    // The strict comparison leaves a path that is only ".json" whole, giving ".json.navmesh".
    if (scenePath.size() > json.size() && scenePath.ends_with(json))
        return scenePath.substr(0, scenePath.size() - json.size()) + ".navmesh";
    return scenePath + ".navmesh";
}

uint64_t NavmeshBake::Hash(const void* bytes, size_t size, uint64_t hash) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::vector<uint8_t> NavmeshBake::Encode() const {
    std::vector<uint8_t> out(kMagic, kMagic + 8);
    out.reserve(kHeaderBytes + data.size());
    Put(out, kVersion, 4);
    Put(out, key, 8);
    Put(out, Hash(data.data(), data.size()), 8);
    Put(out, static_cast<uint32_t>(polygons), 4);
    Put(out, static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool NavmeshBake::Decode(const std::vector<uint8_t>& bytes, std::string& why) {
    // The length test comes first, so the header reads below stay inside the buffer.
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, 8) != 0) {
        why = "not a navmesh bake";
        return false;
    }
    const uint8_t* p = bytes.data() + 8;
    const uint32_t version = static_cast<uint32_t>(Get(p, 4));
    if (version != kVersion) {
        why = "bake version " + std::to_string(version) + ", this game reads " +
              std::to_string(kVersion);
        return false;
    }
    const uint64_t bakedKey = Get(p + 4, 8);
    const uint64_t checksum = Get(p + 12, 8);
    const int32_t bakedPolygons = static_cast<int32_t>(Get(p + 20, 4));
    const uint32_t size = static_cast<uint32_t>(Get(p + 24, 4));
    // The subtraction cannot wrap after the first check; a 100-byte file must declare exactly 64
    // data bytes, so truncated files and trailing bytes both fail.
    if (size == 0 || size > kMaxDataBytes || bytes.size() - kHeaderBytes != size ||
        bakedPolygons <= 0) {
        why = "its size does not match its header";
        return false;
    }
    if (Hash(bytes.data() + kHeaderBytes, size) != checksum) {
        why = "its data is damaged (checksum)";
        return false;
    }
    // Members change only once every check has passed, so a refused bake leaves the object as it
    // was.
    key = bakedKey;
    polygons = bakedPolygons;
    data.assign(bytes.begin() + kHeaderBytes, bytes.end());
    return true;
}

}  // namespace engine
