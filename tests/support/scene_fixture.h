// scene_fixture.h — helpers for tests that run the game's real scene files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/testing/headless_world.h"

namespace test {

// Loads a scene of the build list as the runner does, failing the test on a load error.
inline void LoadBuildScene(engine::World& world, int index) {
    std::string error;
    std::string path = world.assetsDir() + "/" + world.scenes().buildList.at(index);
    ASSERT_TRUE(engine::SceneManager::LoadSceneFileNow(world, path, index, error)) << error;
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

inline std::vector<int> LoadedIndices(engine::World& world) {
    std::vector<int> out;
    for (const auto& r : world.scenes().history) out.push_back(r.buildIndex);
    return out;
}

}  // namespace test
