// scene_fixture.h — helpers for tests that run the game's real scene files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/script/input_script.h"
#include "platform/testing/headless_world.h"

namespace test {

// Loads a scene of the build list as the runner does, failing the test on a load error.
inline void LoadBuildScene(engine::World& world, int index) {
    std::string error;
    std::string path = world.assetsDir() + "/" + world.scenes().buildList.at(index);
    ASSERT_TRUE(engine::SceneManager::LoadSceneFileNow(world, path, index, error)) << error;
}

// Loads a scene file of the assets (`scenes/game.json`) outside the build list, failing the test
// on a load error; callers wrap it in ASSERT_NO_FATAL_FAILURE.
inline void LoadSceneFile(engine::World& world, const std::string& file) {
    std::string error;
    ASSERT_TRUE(
        engine::SceneManager::LoadSceneFileNow(world, world.assetsDir() + "/" + file, -1, error))
        << file << ": " << error;
}

inline engine::GameObject& Find(engine::World& world, const std::string& path) {
    engine::GameObject* go = world.Find(path);
    EXPECT_NE(go, nullptr) << "no object " << path;
    if (!go) throw std::runtime_error("no object " + path);
    return *go;
}

template <class T>
T& Get(engine::World& world, const std::string& path) {
    T* c = Find(world, path).GetComponent<T>();
    if (!c) throw std::runtime_error("no component on " + path);
    return *c;
}

// Runs an input script of assets/scripts/ frame by frame, as the headless runner does, from the
// world's next frame up to `lastFrame` (or until the game quits). Commands of frames already run
// are passed over, so a test can run a script in pieces and look between them.
inline void RunScript(engine::World& world, const std::string& file, uint64_t lastFrame) {
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(script.LoadFile(world.assetsDir() + "/scripts/" + file, error)) << error;
    uint64_t first = world.time().frameCount + 1;
    script.SkipBefore(first);
    world.SetFrameBeginCallback([&] { script.Feed(world, world.time().frameCount); });
    for (uint64_t frame = first; frame <= lastFrame && !world.quitRequested(); ++frame)
        world.StepFrame(1.0f / 60);
    world.SetFrameBeginCallback(nullptr);
}

inline std::vector<int> LoadedIndices(engine::World& world) {
    std::vector<int> out;
    for (const auto& r : world.scenes().history) out.push_back(r.buildIndex);
    return out;
}

}  // namespace test
