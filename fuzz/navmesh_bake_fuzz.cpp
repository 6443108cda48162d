// A scene's navmesh bake (.navmesh): its header, size and checksum, as the navigation reads it
// before handing the data to Detour.
#include "fuzz/fuzz_target.h"
#include "platform/navigation/navmesh_bake.h"

ABISMO_FUZZ_TARGET(navmesh_bake) {
    engine::NavmeshBake bake;
    std::string why;
    if (!bake.Decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), why))
        return abismo_fuzz::Refused(why);
    return abismo_fuzz::kLoaded;
}
