// A cutscene timeline file, named by a CutscenePlayer of a scene as the intro names its phone
// messages ("timeline": "cutscenes/phone_messages.json"), played for six seconds.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/fuzz_target.h"
#include "fuzz/sandbox_assets.h"
#include "platform/core/scene_manager.h"

ABISMO_FUZZ_TARGET(cutscene) {
    const abismo_fuzz::SandboxAssets& assets = abismo_fuzz::SandboxAssets::Get();
    static const std::string host = [&] {
        std::ifstream in(std::string(ABISMO_SOURCE_DIR) + "/fuzz/cutscene_host.json");
        std::stringstream text;
        text << in.rdbuf();
        return assets.Write("fuzz/cutscene_host.json", text.str());
    }();
    assets.Write("fuzz/cutscene.json", bytes);
    engine::World world(assets.Config());
    std::string error;
    if (!engine::SceneManager::LoadSceneFileNow(world, host, -1, error))
        return abismo_fuzz::Refused(error);
    world.StepFrames(24, 0.25f);
    return abismo_fuzz::kLoaded;
}
