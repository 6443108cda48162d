// The navmesh from a scene's static boxes, and the agent that walks its paths.
#include "platform/navigation/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_agent.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::NavAgent;
using engine::Navigation;
using engine::Vector3;

// A 20 x 20 m floor with a wall across it along z = 0 from x = -10 to x = 4: the way from the
// south half to the north half goes round its east end.
struct Room {
    engine::testing::HeadlessWorld world;

    explicit Room(int wallLayer = 0, bool floor = true) {
        if (floor) Box("Floor", {0, -0.1f, 0}, {20, 0.2f, 20}, 20);
        Box("Wall", {-3, 1.5f, 0}, {14, 3, 0.3f}, wallLayer);
    }
    engine::GameObject& Box(const char* name, Vector3 at, Vector3 size, int layer) {
        engine::GameObject& go = world.SpawnObject(name);
        go.SetLayer(layer);
        go.transform().SetLocalPosition(at);
        world.AddTo<engine::BoxCollider>(go, [size](engine::BoxCollider& b) { b.size = size; });
        return go;
    }
    // The scene starts on first use, so the boxes are in the world when the navmesh is built.
    Navigation& nav() {
        Start();
        return world.GetFacility<Navigation>();
    }
    void Start() {
        if (started) return;
        started = true;
        world.StartScene();
    }
    bool started = false;
};

// Where the segment a-b crosses z = 0, if it does.
bool CrossesZ0(Vector3 a, Vector3 b, float& x) {
    if ((a.z > 0) == (b.z > 0)) return false;
    float t = a.z / (a.z - b.z);
    x = a.x + (b.x - a.x) * t;
    return true;
}

TEST(Navmesh, APathGoesRoundTheEndOfAWallNeverThroughIt) {
    Room room;
    ASSERT_TRUE(room.nav().EnsureBuilt());
    std::vector<Vector3> path;
    ASSERT_TRUE(room.nav().FindPath({-5, 0, 5}, {-5, 0, -5}, path));
    ASSERT_GT(path.size(), 2u) << "a straight line would go through the wall";
    EXPECT_NEAR(path.front().x, -5, 0.2f);
    EXPECT_NEAR(path.back().z, -5, 0.2f);
    int crossings = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        float x;
        if (CrossesZ0(path[i - 1], path[i], x)) {
            ++crossings;
            EXPECT_GT(x, 4.0f + 0.25f) << "crosses the wall line at x = " << x;
        }
        EXPECT_LT(path[i].y, 0.3f);  // on the floor, not over the wall's top
    }
    EXPECT_EQ(crossings, 1);
}

struct LayerCase {
    int wallLayer;
    bool blocks;
};
class WallLayers : public ::testing::TestWithParam<LayerCase> {};

TEST_P(WallLayers, OnlyObstacleLayersBlock) {
    Room room(GetParam().wallLayer);
    std::vector<Vector3> path;
    ASSERT_TRUE(room.nav().FindPath({-5, 0, 5}, {-5, 0, -5}, path));
    EXPECT_EQ(path.size() > 2, GetParam().blocks);
}

// Layer 10 holds doors and items: they swing and get carried, so they never block.
INSTANTIATE_TEST_SUITE_P(Navmesh, WallLayers,
                         ::testing::Values(LayerCase{0, true}, LayerCase{9, true},
                                           LayerCase{10, false}));

TEST(Navmesh, MovingBodiesAndAFloorlessSceneGiveNothingToWalk) {
    Room room(0, false);
    EXPECT_FALSE(room.nav().EnsureBuilt());
    Room moving;
    engine::GameObject& crate = moving.Box("Crate", {-5, 0.5f, -2}, {3, 1, 3}, 0);
    moving.world.AddTo<engine::Rigidbody>(crate,
                                          [](engine::Rigidbody& rb) { rb.isKinematic = true; });
    std::vector<Vector3> path;
    ASSERT_TRUE(moving.nav().FindPath({-5, 0, -0.5f}, {-5, 0, -4}, path));
    EXPECT_EQ(path.size(), 2u) << "a body on a rigidbody is no obstacle of the navmesh";
}

// A wall that slides out of the way (a puzzle's door) opens the way once it has come to rest,
// and not while it is still moving.
TEST(Navmesh, AStaticBoxThatMovedIsWalkedRoundAnewOnceSettled) {
    Room room;
    room.Box("Gate", {6.5f, 1.5f, 0}, {6, 3, 0.3f}, 0);  // closes the way round the wall's end
    std::vector<Vector3> path;
    const Vector3 from{-5, 0, 5}, to{-5, 0, -5};
    auto reaches = [&] {
        return room.nav().FindPath(from, to, path) && glm::distance(path.back(), to) < 0.5f;
    };
    ASSERT_FALSE(reaches()) << "the gate and the wall shut the north half off";
    engine::GameObject* gate = room.world.Find("Gate");
    ASSERT_NE(gate, nullptr);
    for (int i = 1; i <= 10; ++i) {  // slides east over ten frames
        gate->transform().SetLocalPosition({6.5f + i, 1.5f, 0});
        room.world.StepFrame(1 / 60.0f);
        EXPECT_FALSE(reaches()) << "rebuilt while the gate was still moving, frame " << i;
    }
    room.world.StepFrames(int(Navigation::kSettleFrames), 1 / 60.0f);
    EXPECT_TRUE(reaches()) << "the navmesh still has the gate where it was";
    int polygons = room.nav().polygonCount();
    room.world.StepFrames(30, 1 / 60.0f);
    EXPECT_TRUE(reaches());
    EXPECT_EQ(room.nav().polygonCount(), polygons);
}

struct AgentRoom : Room {
    NavAgent* agent = nullptr;
    AgentRoom(float stopping = 0) {
        agent = &world.Spawn<NavAgent>("Enemy", [stopping](NavAgent& a) {
            a.speed = 2;
            a.baseOffset = 1;
            a.stoppingDistance = stopping;
        });
        agent->transform().SetLocalPosition({-5, 1, 5});
        Start();
        world.StepFrame();
    }
};

TEST(NavAgents, WalksThePathAtItsSpeedAndArrives) {
    AgentRoom room;
    ASSERT_TRUE(room.agent->SetDestination({-5, 0, -5}));
    float total = room.agent->remainingDistance();
    EXPECT_GT(total, 20.0f) << "round the wall, longer than the 10 m straight line";
    room.world.StepFrames(60);  // one second at 2 m/s
    EXPECT_NEAR(room.agent->remainingDistance(), total - 2, 0.1f);
    EXPECT_NEAR(glm::length(room.agent->velocity()), 2, 0.05f);
    EXPECT_NEAR(room.agent->transform().position().y, 1, 0.3f) << "kept baseOffset above the mesh";
    room.world.StepFrames(60 * 20);
    EXPECT_TRUE(room.agent->HasArrived());
    Vector3 at = room.agent->transform().position();
    EXPECT_NEAR(at.x, -5, 0.1f);
    EXPECT_NEAR(at.z, -5, 0.1f);
    EXPECT_EQ(room.agent->velocity(), Vector3(0, 0, 0));
}

TEST(NavAgents, StopsShortByItsStoppingDistance) {
    AgentRoom room(1.5f);
    room.agent->transform().SetPosition({5, 1, 5});
    ASSERT_TRUE(room.agent->SetDestination({5, 0, -5}));
    room.world.StepFrames(60 * 8);
    EXPECT_TRUE(room.agent->HasArrived());
    EXPECT_NEAR(room.agent->transform().position().z, -3.5f, 0.1f);
}

TEST(NavAgents, DisabledItStandsStillAndSearchPathGoesOnFromWhereItIs) {
    AgentRoom room;
    ASSERT_TRUE(room.agent->SetDestination({-5, 0, -5}));
    room.world.StepFrames(30);
    room.agent->SetEnabled(false);
    Vector3 held = room.agent->transform().position();
    room.world.StepFrames(60);
    EXPECT_EQ(room.agent->transform().position(), held);
    EXPECT_EQ(room.agent->velocity(), Vector3(0, 0, 0));
    // Moved while halted (a cutscene puts it back): the new path starts where it now stands.
    room.agent->Warp({5, 0.4f, -5});
    EXPECT_NEAR(room.agent->transform().position().y, 1, 0.2f) << "on the mesh, baseOffset above";
    EXPECT_FALSE(room.agent->hasPath());
    room.agent->SetEnabled(true);
    ASSERT_TRUE(room.agent->SearchPath());
    EXPECT_NEAR(room.agent->remainingDistance(), 10, 0.3f);
}

TEST(NavAgents, AWarpIsNoWalkForTheFootstepsOfTheFigureBelowIt) {
    AgentRoom room;
    int steps = 0;
    room.world.Spawn<engine::Animator>(
        "Body",
        [&steps](engine::Animator& a) {
            a.parameters = {{"WalkSpeed", 1}};
            a.events.resize(1);
            a.events[0].parameter = "WalkSpeed";
            a.events[0].everyMetres = 0.5f;
            a.events[0].onEvent.AddListener([&steps](auto) { ++steps; });
        },
        &room.agent->transform());
    room.world.StepFrame();
    room.agent->Warp({5, 0, -5});  // 14 m from where it stood
    room.world.StepFrames(2);
    EXPECT_EQ(steps, 0);
    ASSERT_TRUE(room.agent->SetDestination({5, 0, 5}));
    room.world.StepFrames(60);  // 2 m walked: a step every 0.5 m
    EXPECT_NEAR(steps, 4, 1);
}

}  // namespace
