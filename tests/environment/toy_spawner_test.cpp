/*
 * Checks that toys appear once per scene, at randomly drawn spawn points, at the end of the first
 * frame. A fixture builds a corridor and a cafe with known points, and a second generator with the
 * same seed replays the draws to predict each toy's template and place. The seed must be set
 * before the first frame is stepped, or the two sequences part.
 */
#include "environment/toy_spawner.h"

#include <gtest/gtest.h>

#include "environment/spawn_point.h"
#include "platform/core/scene_loader.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::testing::HeadlessWorld;

std::shared_ptr<engine::Template> Toy(const std::string& name) {
    auto t = std::make_shared<engine::Template>();
    t->path = name;
    t->root = {{"name", name}};
    return t;
}

// The parents sit at the origin, so a point's local x is also its world x, and a toy's position
// tells which point it came from: 1 to 3 for the corridor, 10 for the cafe.
struct Spawner {
    HeadlessWorld world;
    ToySpawner* spawner = nullptr;
    engine::GameObject& corridor = world.SpawnObject("Corridor");
    engine::GameObject& cafe = world.SpawnObject("Cafe");

    Spawner(int corridorCount, int cafeCount) {
        for (float x : {1.0f, 2.0f, 3.0f}) Point(corridor, x);
        Point(cafe, 10);
        engine::GameObject& off = world.SpawnObject("Off", &cafe.transform());
        off.SetActive(false);
        Point(off, 99);  // inactive at scene start: never used
        spawner = &world.Spawn<ToySpawner>("Spawner", [&](ToySpawner& s) {
            s.corridorParent = &corridor;
            s.cafeParent = &cafe;
            s.toyTemplates = {Toy("Duck"), Toy("Robot")};
            s.toysSpawnedCorridor = corridorCount;
            s.toysSpawneCafe = cafeCount;
        });
    }
    void Point(engine::GameObject& parent, float x) {
        engine::GameObject& go = world.SpawnObject("Point", &parent.transform());
        go.transform().SetLocalPosition({x, 0, 0});
        world.AddTo<SpawnPoint>(go);
    }
    // Looks only among the world's roots, so a toy spawned under a parent would not be counted.
    // The order of the roots is kept, and the replay of the draws relies on it being the order of
    // spawning.
    std::vector<engine::GameObject*> Toys() {
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* r : world.roots())
            if (r->name() == "Duck" || r->name() == "Robot") out.push_back(r);
        return out;
    }
};

TEST(ToySpawner, SpawnsEveryToyAtTheEndOfTheFirstFrameFromTheSharedDraws) {
    Spawner s(4, 3);
    s.world.random().Seed(7);
    s.world.StartScene();
    EXPECT_TRUE(s.Toys().empty());
    std::vector<size_t> drawn;
    // Notes the number of toys each time a frame is drawn. One entry of 0 therefore means one
    // drawing, before any toy existed.
    s.world.SetRenderCallback([&] { drawn.push_back(s.Toys().size()); });
    s.world.StepFrame();
    EXPECT_EQ(drawn, std::vector<size_t>{0});  // still none when the first frame is drawn
    auto toys = s.Toys();
    ASSERT_EQ(toys.size(), 7u);

    // The same draws, template then point, corridor before cafe.
    engine::RandomGenerator twin(7);
    // The upper bound of Range is left out, so p is 0 to 2 in the corridor: p = 2 gives x = 3.
    // Toys 0 to 3 belong there and 4 to 6 to the cafe. Its single point still gets its Range call,
    // in the same place as in the spawner.
    for (size_t i = 0; i < toys.size(); ++i) {
        bool corridor = i < 4;
        int t = twin.Range(0, 2);
        int p = twin.Range(0, corridor ? 3 : 1);
        EXPECT_EQ(toys[i]->name(), t == 0 ? "Duck" : "Robot");
        float x = corridor ? 1.0f + p : 10.0f;
        EXPECT_NEAR(toys[i]->transform().position().x, x, 1e-5);
        EXPECT_EQ(toys[i]->transform().parent(), nullptr);
        // A w of 1 or -1 means no rotation at all.
        EXPECT_NEAR(std::abs(toys[i]->transform().rotation().w), 1, 1e-6);
    }
    s.world.StepFrames(5);
    EXPECT_EQ(s.Toys().size(), 7u);  // once per scene
}

TEST(ToySpawner, ACountOfZeroMakesNoToyAndDrawsNothing) {
    Spawner s(0, 0);
    s.world.random().Seed(3);
    s.world.StartScene();
    s.world.StepFrames(2);
    EXPECT_TRUE(s.Toys().empty());
    engine::RandomGenerator twin(3);
    // Equal next numbers show that nothing was taken from the shared generator since it was
    // seeded, so an empty spawner does not shift the draws of others.
    EXPECT_EQ(s.world.random().NextU32(), twin.NextU32());
}

}  // namespace
