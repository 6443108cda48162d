// A scene file, loaded as the game loads its first scene (--scene-file), then two frames run:
// its objects awake, start and update once with whatever values they were given.
#include "fuzz/fuzz_target.h"
#include "fuzz/sandbox_assets.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_manager.h"

ABISMO_FUZZ_TARGET(scene) {
    const abismo_fuzz::SandboxAssets& assets = abismo_fuzz::SandboxAssets::Get();
    const std::string path = assets.Write("fuzz/scene.json", bytes);
    abismo_fuzz::Outcome outcome = abismo_fuzz::kLoaded;
    {
        engine::World world(assets.Config());
        std::string error;
        if (!engine::SceneManager::LoadSceneFileNow(world, path, -1, error)) {
            outcome = abismo_fuzz::Refused(error);
        } else {
            world.StepFrames(2, 1.0f / 60.0f);
        }
    }
    // The scene may name itself, or files it wrote, as templates: the next input starts afresh.
    engine::SceneBuilder::ForgetTemplates();
    return outcome;
}
