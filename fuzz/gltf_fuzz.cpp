// A model file (.glb), decoded as a MeshRenderer's model loads: its buffers, accessors, nodes,
// materials and the textures it names beside it, under the assets folder.
#include "fuzz/fuzz_target.h"
#include "platform/render/gltf_loader.h"

ABISMO_FUZZ_TARGET(gltf) {
    static const std::string root = std::string(ABISMO_SOURCE_DIR) + "/assets";
    const engine::GltfLoader loader(root, root + "/models");
    std::string error;
    if (!loader.Decode(bytes, "fuzz.glb", error)) return abismo_fuzz::Refused(error);
    return abismo_fuzz::kLoaded;
}
