// A scene's navmesh baked beside it: used when it was made from the scene's own boxes, built
// anew (and said once) when it is missing, stale or damaged; the game's own bake is up to date.
#include "platform/navigation/navmesh_bake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/navigation/navigation.h"
#include "platform/testing/headless_world.h"
#include "support/scene_fixture.h"
#include "support/temp_files.h"

namespace {

using engine::Navigation;
using engine::NavmeshBake;
using engine::Vector3;

// A floor with a wall across it, as a scene file; `wallX` moves the wall.
std::string RoomScene(float wallX) {
    // Sizes are full widths about the position, so with wallX -3 the 14-wide wall covers x from
    // -10 to 4 on a floor that ends at -10 and 10. A walker crossing z = 0 has to go round the
    // right-hand end.
    return R"({ "objects": [
      { "name": "Floor", "layer": 20, "position": [0, -0.1, 0],
        "components": [ { "type": "BoxCollider", "size": [20, 0.2, 20] } ] },
      { "name": "Wall", "position": [)" +
           std::to_string(wallX) + R"(, 1.5, 0],
        "components": [ { "type": "BoxCollider", "size": [14, 3, 0.3] } ] } ] })";
}

// One load of a scene in a world of its own. The log capture is a member declared ahead of the
// constructor body, so it is already listening when the scene loads and holds what that load says
// about the bake.
struct Loaded {
    engine::testing::HeadlessWorld world;
    engine::LogCapture log;
    Navigation* nav = nullptr;
    std::vector<Vector3> path;

    explicit Loaded(const std::string& scene) {
        std::string error;
        EXPECT_TRUE(engine::SceneManager::LoadSceneFileNow(world, scene, -1, error)) << error;
        world.StepFrame();
        nav = &world.GetFacility<Navigation>();
        // The two points face each other across the wall at z = 0, so a straight line will not do
        // and the path has to show the way round. It is kept so that two loads can be compared.
        EXPECT_TRUE(nav->FindPath({-5, 0, -5}, {-5, 0, 5}, path));
    }
};

// Binary mode keeps the bytes as they are on disk; a file that does not open gives an empty
// vector.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Opening truncates the old file, and the temporary stream closes at the end of the statement,
    // so the bytes are on disk before the next scene load reads them.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

TEST(NavmeshBake, ABakeOfTheScenesOwnBoxesIsUsedAndFindsTheSamePaths) {
    test::TempFiles files;
    const std::string scene = files.Write("room.json", RoomScene(-3));
    const std::string bake = NavmeshBake::PathFor(scene);
    EXPECT_EQ(bake, (files.dir() / "room.navmesh").string());

    Loaded built(scene);
    EXPECT_FALSE(built.nav->fromBake());
    // Nothing has written room.navmesh yet, so this first load has to build the mesh and say so.
    // The mesh it built is what gets saved for the second load.
    EXPECT_TRUE(built.log.Contains("room.navmesh: no bake; built at start instead"));
    std::string error;
    ASSERT_TRUE(built.nav->SaveBake(bake, error)) << error;

    Loaded baked(scene);
    EXPECT_TRUE(baked.nav->fromBake());
    EXPECT_EQ(baked.nav->polygonCount(), built.nav->polygonCount());
    EXPECT_EQ(baked.path, built.path);
    EXPECT_FALSE(baked.log.Contains("navigation:"));

    // A box moving later is walked round anew: no bake knows it.
    ASSERT_TRUE(baked.nav->Rebuild());
    EXPECT_FALSE(baked.nav->fromBake());
}

TEST(NavmeshBake, AStaleOrDamagedBakeIsNotUsedAndTheSceneStillHasItsPaths) {
    test::TempFiles files;
    const std::string scene = files.Write("room.json", RoomScene(-3));
    const std::string bake = NavmeshBake::PathFor(scene);
    std::string error;
    {
        Loaded first(scene);
        ASSERT_TRUE(first.nav->SaveBake(bake, error)) << error;
    }
    // Every case below spoils a fresh copy of these bytes, so the damage of one never carries into
    // the next.
    const std::vector<uint8_t> good = ReadAll(bake);

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* said;
    };
    // The order matters: the last case expects a reason that an earlier load has already logged,
    // so its null `said` skips the log check. Moved to the front, it would take the message from
    // the case that looks for it.
    const Case cases[] = {
        {"one data byte flipped", [](auto& b) { b[b.size() / 2] ^= 0x40; }, "damaged"},
        {"cut short", [](auto& b) { b.resize(b.size() - 7); }, "does not match its header"},
        {"not a bake", [](auto& b) { b.assign(100, 'x'); }, "not a navmesh bake"},
        {"a future version", [](auto& b) { b[8] = 9; }, "bake version 9"},
        {"header only", [](auto& b) { b.resize(36); }, nullptr},  // said once already, above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        WriteAll(bake, bytes);
        Loaded loaded(scene);
        EXPECT_FALSE(loaded.nav->fromBake());
        EXPECT_TRUE(loaded.nav->built());
        if (c.said) {
            EXPECT_TRUE(loaded.log.Contains(c.said));
        }
    }

    // The level changed after the bake: stale, said once however often the scene loads.
    WriteAll(bake, good);
    files.Write("room.json", RoomScene(-2));
    // This capture spans both loads, unlike the one inside each Loaded, so a count of 1 shows that
    // the second load kept quiet. The bake itself is whole again here; just the wall has moved,
    // from -3 to -2.
    engine::LogCapture log;
    for (int i = 0; i < 2; ++i) {
        Loaded loaded(scene);
        EXPECT_FALSE(loaded.nav->fromBake());
        EXPECT_TRUE(loaded.nav->built());
    }
    EXPECT_EQ(log.Count("stale: the level changed since it was baked"), 1);
}

TEST(NavmeshBake, TheGameSceneStartsFromItsBake) {
    engine::testing::HeadlessWorld world;
    engine::LogCapture log;
    test::LoadBuildScene(world, 2);
    world.StepFrame();
    auto* nav = world.FindFacility<Navigation>();
    // Stops here on a null facility, before the next check goes through the pointer.
    ASSERT_TRUE(nav && nav->built());
    EXPECT_TRUE(nav->fromBake()) << "rebake the level: build/tools/abismo_navbake";
}
