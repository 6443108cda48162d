// Morvane in the real game scene: the navmesh covers the building, the Patrol tree walks the
// waypoint loop, and a capture plays the kill cutscene whose signals bring it back on patrol.
#include <gtest/gtest.h>

#include "enemy/enemy_ai.h"
#include "enemy/noise_maker.h"
#include "platform/ai/behaviour_tree.h"
#include "platform/core/transform.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/navigation/nav_agent.h"
#include "platform/navigation/navigation.h"
#include "support/scene_fixture.h"

namespace {

using State = EnemyAi::BehaviorType;

struct Morvane {
    engine::testing::HeadlessWorld world;
    Morvane() {
        test::LoadBuildScene(world, 2);
        world.StepFrame();
    }
    EnemyAi& ai() { return test::Get<EnemyAi>(world, "Morvane"); }
    engine::NavAgent& agent() { return test::Get<engine::NavAgent>(world, "Morvane"); }
    engine::Vector3 at() { return test::Find(world, "Morvane").transform().position(); }
};

TEST(MorvaneScene, PathsReachEveryRoomOfThePatrolLoop) {
    Morvane m;
    auto& nav = m.world.GetFacility<engine::Navigation>();
    ASSERT_TRUE(nav.built());
    std::vector<engine::Vector3> path;
    engine::Vector3 from = m.at();
    for (const auto& child : test::Find(m.world, "Morvane Waypoints").transform().children()) {
        engine::Vector3 to = child->position();
        ASSERT_TRUE(nav.FindPath(from, to, path)) << child->gameObject().name();
        EXPECT_LT(glm::distance(path.back(), to), 0.3f) << "reaches " << child->gameObject().name();
        from = to;
    }
}

TEST(MorvaneScene, PatrolsFromTheStartThenACaptureSendsItBackToPatrol) {
    Morvane m;
    EXPECT_EQ(m.ai().currentState, State::Patrol);
    engine::Vector3 start = m.at();
    m.world.StepSeconds(5);  // its first stop is where it starts: a 2 s pause, then on
    EXPECT_GT(glm::distance(m.at(), start), 3.0f) << "walking its loop";

    m.ai().Chase();
    m.ai().Kill();
    auto& kill = test::Get<engine::CutscenePlayer>(m.world, "Cutscenes/Kill");
    EXPECT_TRUE(kill.isPlaying());
    EXPECT_FALSE(m.agent().enabled());
    m.world.StepSeconds(3.1f);
    EXPECT_EQ(m.ai().currentState, State::Patrol) << "the cutscene's signals re-enable it";
    EXPECT_TRUE(m.agent().enabled());
    EXPECT_LT(glm::distance(m.at(), start), 0.5f) << "back at its start";
}

TEST(MorvaneScene, ACanKnockedOverNearbySendsItToInvestigateThere) {
    Morvane m;
    engine::GameObject& can = test::Find(m.world, "Items/Can");
    can.transform().SetPosition({12, 0.84f, -11.5f});  // on the meeting table, 3 m from Morvane
    can.GetComponentInChildren<NoiseMaker>()->TriggerNoise();
    m.world.StepFrames(20);
    EXPECT_EQ(m.ai().currentState, State::Investigate);
    EXPECT_LT(glm::distance(m.ai().NoisePosition(), can.transform().position()), 0.5f);
    std::string running;
    for (auto* tree : test::Find(m.world, "Morvane").GetComponents<engine::BehaviourTree>())
        if (tree->enabled()) running += tree->treeName;
    EXPECT_EQ(running, "Investigate");
    m.world.StepSeconds(3);
    EXPECT_LT(glm::distance(test::Find(m.world, "Investigate Point").transform().position(),
                            m.ai().NoisePosition()), 1e-4f)
        << "the Investigate tree placed the point at the noise";
}

}  // namespace
