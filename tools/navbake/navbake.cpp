// abismo_navbake — bakes the navmesh of every scene in the build list that has one, beside the
// scene file (scenes/game.json -> scenes/game.navmesh), so the game loads it instead of running
// Recast at start. Run it after changing a level:
//   build/tools/abismo_navbake [ASSETS_DIR]
// Each scene is loaded as the game loads it and run for one frame: the navmesh baked is the one
// its first agent asks for.
#include <cstdio>
#include <string>

#include "platform/core/scene_manager.h"
#include "platform/navigation/navigation.h"
#include "platform/navigation/navmesh_bake.h"
#include "platform/testing/headless_world.h"

int main(int argc, char** argv) {
    engine::WorldConfig config;
    if (argc > 1) config.assetsDir = argv[1];
    engine::testing::HeadlessWorld world(config);
    std::string error;
    if (!engine::SceneManager::LoadBuildList(world, error)) {
        std::fprintf(stderr, "navbake: %s\n", error.c_str());
        return 2;
    }
    int failures = 0;
    const auto list = world.scenes().buildList;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string path = world.assetsDir() + "/" + list[i];
        if (!engine::SceneManager::LoadSceneFileNow(world, path, static_cast<int>(i), error)) {
            std::fprintf(stderr, "navbake: %s\n", error.c_str());
            ++failures;
            continue;
        }
        world.StepFrame();
        auto* nav = world.FindFacility<engine::Navigation>();
        if (!nav || !nav->built()) {
            std::printf("navbake: %s: no navmesh\n", list[i].c_str());
            continue;
        }
        if (nav->fromBake()) {
            std::printf("navbake: %s: bake up to date\n", list[i].c_str());
            continue;
        }
        const std::string bake = engine::NavmeshBake::PathFor(path);
        if (!nav->SaveBake(bake, error)) {
            std::fprintf(stderr, "navbake: %s: %s\n", list[i].c_str(), error.c_str());
            ++failures;
            continue;
        }
        std::printf("navbake: %s: baked %d polygons into %s\n", list[i].c_str(),
                    nav->polygonCount(), bake.c_str());
    }
    return failures ? 2 : 0;
}
