// A template file, placed by a scene as the game's scenes place their items
// ({"template": "fuzz/template.json"}), and then copied again at run time as a spawner does.
#include "fuzz/fuzz_target.h"
#include "fuzz/sandbox_assets.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_manager.h"

ABISMO_FUZZ_TARGET(template) {
    const abismo_fuzz::SandboxAssets& assets = abismo_fuzz::SandboxAssets::Get();
    static const std::string host = assets.Write("fuzz/template_host.json", std::string(R"({
      "objects": [{"name": "Shelf", "position": [1, 0, 2],
                   "children": [{"template": "fuzz/template.json", "name": "Placed"}]}]})"));
    const std::string path = assets.Write("fuzz/template.json", bytes);
    abismo_fuzz::Outcome outcome = abismo_fuzz::kLoaded;
    {
        engine::World world(assets.Config());
        std::string error;
        if (!engine::SceneManager::LoadSceneFileNow(world, host, -1, error)) {
            outcome = abismo_fuzz::Refused(error);
        } else {
            world.StepFrame(1.0f / 60.0f);
            std::shared_ptr<engine::Template> t =
                engine::AssetTraits<engine::Template>::Load(path, error);
            if (t) world.Instantiate(*t, {0, 1, 0}, engine::EulerToQuaternion({0, 90, 0}));
            world.StepFrame(1.0f / 60.0f);
        }
    }
    engine::SceneBuilder::ForgetTemplates();
    return outcome;
}
