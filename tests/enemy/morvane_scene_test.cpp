// Morvane in the real game scene: the navmesh covers the building, the Patrol tree walks the
// waypoint loop, and a capture plays the kill cutscene whose signals bring it back on patrol.
// Its eyes: a player in its path is seen, chased and caught; walls and closed doors hide the
// player; one who slips out of sight is searched for where it was last seen, then left.
#include <gtest/gtest.h>

#include "enemy/enemy_ai.h"
#include "interaction/door.h"
#include "noise/noise_maker.h"
#include "platform/ai/behaviour_tree.h"
#include "platform/animation/animator.h"
#include "platform/core/transform.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/haptics/haptics.h"
#include "platform/navigation/nav_agent.h"
#include "platform/navigation/navigation.h"
#include "platform/sensors/sight_sensor.h"
#include "support/game_scene.h"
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
    m.world.StepSeconds(4.4f);  // the whole kill
    EXPECT_EQ(m.ai().currentState, State::Patrol) << "the cutscene's signals re-enable it";
    EXPECT_TRUE(m.agent().enabled());
    EXPECT_LT(glm::distance(m.at(), start), 0.5f) << "back at its start";
}

TEST(MorvaneScene, ItsFootstepsKeepToTheGroundItWalksFromTheFirstRoundToTheWarpAfterACapture) {
    Morvane m;
    auto& body = test::Get<engine::Animator>(m.world, "Morvane/Body");
    ASSERT_EQ(body.events.size(), 1u);
    const float stride = body.events[0].everyMetres;
    int steps = 0;
    body.events[0].onEvent.AddListener([&steps](auto) { ++steps; });
    float walked = 0;
    engine::Vector3 last = m.at();
    auto play = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            m.world.StepFrame();
            float d = glm::distance(m.at(), last);
            if (d < 0.5f) walked += d;  // a frame's walk; more is the warp home
            last = m.at();
        }
    };
    play(5);
    EXPECT_EQ(m.ai().currentState, State::Patrol) << "no change of state has set WalkSpeed yet";
    EXPECT_GT(walked, 3.0f);
    EXPECT_NEAR(steps, walked / stride, 1.0f) << "its first round is heard";

    engine::Vector3 caughtAt = m.at();
    steps = 0, walked = 0;
    m.ai().Chase();
    m.ai().Kill();
    play(4.4f);
    ASSERT_GT(glm::distance(m.at(), caughtAt), 3.0f) << "warped back to its start";
    EXPECT_NEAR(steps, walked / stride, 1.0f) << "no burst of steps for the warp";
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
    const auto& haptics = m.world.GetFacility<engine::Haptics>();
    EXPECT_EQ(haptics.pulseCount(), 1) << "a phone in hand feels the noise it heard";
    EXPECT_LT(haptics.lastPulse().strength, 1);
    m.world.StepSeconds(3);
    EXPECT_LT(glm::distance(test::Find(m.world, "Investigate Point").transform().position(),
                            m.ai().NoisePosition()),
              1e-4f)
        << "the Investigate tree placed the point at the noise";
}

// The game scene after the wake-up, with Morvane's parts at hand.
struct Hunt : test::GameScene {
    Hunt() { WakeUp(); }
    EnemyAi& ai() { return test::Get<EnemyAi>(world, "Morvane"); }
    engine::NavAgent& agent() { return test::Get<engine::NavAgent>(world, "Morvane"); }
    engine::SightSensor& eyes() { return test::Get<engine::SightSensor>(world, "Morvane/Eyes"); }
    engine::CutscenePlayer& kill() {
        return test::Get<engine::CutscenePlayer>(world, "Cutscenes/Kill");
    }
    engine::Transform& morvane() { return Find("Morvane").transform(); }
    engine::Vector3 point() { return Find("Investigate Point").transform().position(); }
    bool Seen() { return eyes().IsDetected(Find("Player")); }
    // Stands Morvane at `at` looking along yaw `yaw` (0 is -Z).
    void PlaceMorvane(engine::Vector3 at, float yaw) {
        agent().Warp(at);
        morvane().SetRotation(engine::EulerToQuaternion({0, yaw, 0}));
    }
    // Seen in the main corridor before Office A's open door by Morvane, `distance` metres east;
    // then walks south through the doorway until the wall beside it cuts the view. Where the
    // player was last seen.
    engine::Vector3 SeenThenSlipsThroughOfficeADoor(float distance) {
        auto& door = test::Get<Door>(world, "Level/Office A Door/Hinge/Leaf");
        door.Interact();
        world.StepSeconds(1.2f);
        PlaceMorvane({-6 + distance, 0, -6}, 90);
        player().SetPosition({-6, 0.9f, -5.2f});
        StepUntil([&] { return ai().currentState == State::Chase; }, 1);
        EXPECT_EQ(ai().currentState, State::Chase);
        engine::Vector3 lastSeen = player().position();
        float step = 2.2f * engine::testing::HeadlessWorld::kFrame;
        for (int i = 0; i < 120 && Seen(); ++i) {
            lastSeen = player().position();
            player().SetPosition(lastSeen + engine::Vector3(0, 0, step));
            world.StepFrame();
        }
        EXPECT_FALSE(Seen());
        EXPECT_GT(lastSeen.z, -4.6f) << "lost at the doorway";
        return lastSeen;
    }
    float Flat(engine::Vector3 a, engine::Vector3 b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }
};

TEST(MorvaneSight, APlayerStandingInItsPathIsSeenChasedAndCaught) {
    Hunt h;
    // In the main corridor, west of where the patrol turns into it from the meeting room.
    h.player().SetPosition({-1, 0.9f, -6});
    h.world.StepFrame();
    float untilSeen = h.StepUntil([&] { return h.ai().currentState == State::Chase; }, 40);
    ASSERT_EQ(h.ai().currentState, State::Chase) << "seen on its patrol";
    EXPECT_TRUE(h.Seen());
    EXPECT_EQ(h.log.Count("sound 'voice_detected_"), 1) << "a detected line";
    float seenFrom = h.Flat(h.morvane().position(), h.player().position());
    EXPECT_GT(seenFrom, 6.0f) << "seen from down the corridor";
    EXPECT_LE(seenFrom, 12.0f);

    int daysBefore = h.game().days;
    float chase = h.StepUntil([&] { return h.kill().isPlaying(); }, 15);
    ASSERT_TRUE(h.kill().isPlaying()) << "caught " << untilSeen << " s into its patrol";
    EXPECT_EQ(h.world.GetFacility<engine::Haptics>().lastPulse().strength, 1) << "caught: felt";
    EXPECT_GT(chase, 4.0f) << "in sight all the while: it does not give up";
    EXPECT_EQ(h.ai().currentState, State::Chase);
    EXPECT_LT(h.Flat(h.morvane().position(), h.player().position()), 1.6f) << "at arm's length";

    h.world.StepSeconds(4.5f);
    EXPECT_EQ(h.game().days, daysBefore - 1) << "a day lost";
    EXPECT_EQ(h.ai().currentState, State::Patrol);
    EXPECT_LT(h.Flat(h.player().position(), h.Find("Spawn Point").transform().position()), 0.5f);
}

TEST(MorvaneSight, CaughtWhenItsReachAlreadyHeldThePlayerAsTheChaseBegan) {
    Hunt h;
    // Behind it on its patrol and within reach: the Grasp has the player before the Eyes do.
    h.PlaceMorvane({0, 0, -6}, 90);  // looking west
    h.player().SetPosition({1, 0.9f, -6});
    h.world.StepFrames(3);
    ASSERT_EQ(h.ai().currentState, State::Patrol);
    ASSERT_FALSE(h.kill().isPlaying()) << "a patrolling Morvane captures no one";
    h.morvane().SetRotation(engine::EulerToQuaternion({0, 270, 0}));  // it turns round
    h.StepUntil([&] { return h.kill().isPlaying(); }, 2);
    EXPECT_TRUE(h.kill().isPlaying());
}

TEST(MorvaneSight, WallsAndClosedDoorsHideThePlayerAnOpenDoorwayDoesNot) {
    struct Case {
        const char* where;
        engine::Vector3 at;
        bool doorOpen;
        bool seen;
    };
    // Morvane in the main corridor, looking south at Office A's door 3.5 m away.
    const Case cases[] = {
        {"behind the closed door", {-6, 0.9f, -1.5f}, false, false},
        {"behind the wall beside it", {-8.5f, 0.9f, -1.5f}, false, false},
        {"behind the wall, the door open", {-8.5f, 0.9f, -1.5f}, true, false},
        {"in line with the open door", {-6, 0.9f, -1.5f}, true, true},
    };
    for (const Case& c : cases) {
        Hunt h;
        auto& door = test::Get<Door>(h.world, "Level/Office A Door/Hinge/Leaf");
        if (c.doorOpen) {
            door.Interact();
            h.world.StepSeconds(1.2f);  // swung open: its collider is back, out of the way
            ASSERT_TRUE(door.isOpen());
        }
        h.agent().SetEnabled(false);  // it stands and looks
        h.PlaceMorvane({-6, 0, -7.5f}, 180);
        h.player().SetPosition(c.at);
        h.StepUntil([&] { return h.Seen(); }, 2);
        EXPECT_EQ(h.Seen(), c.seen) << c.where;
        EXPECT_EQ(h.ai().currentState, c.seen ? State::Chase : State::Patrol) << c.where;
        EXPECT_FALSE(door.isOpen() != c.doorOpen) << c.where << ": Morvane left the door alone";
    }
}

TEST(MorvaneSight, APlayerWhoSlipsOutOfSightIsSearchedForWhereLastSeenThenLeft) {
    Hunt h;
    int daysBefore = h.game().days;
    // 10 m off: too far for it to hear the player once out of sight.
    engine::Vector3 lastSeen = h.SeenThenSlipsThroughOfficeADoor(10);
    ASSERT_FALSE(h.ai().PlayerInRange()) << "not heard either";
    // ... and hides in Cell 1, far from there.
    engine::Vector3 hiding{-18.6f, 0.9f, -13.6f};
    h.player().SetPosition(hiding);
    EXPECT_LT(h.Flat(h.point(), lastSeen), 0.6f) << "the point is where it was last seen";

    float lost = h.StepUntil([&] { return h.ai().currentState != State::Chase; }, 8);
    EXPECT_EQ(h.ai().currentState, State::Investigate);
    EXPECT_NEAR(lost, 4.0f, 0.3f) << "4 s from the last sighting";
    h.world.StepSeconds(0.5f);  // the search under way
    EXPECT_LT(h.Flat(h.point(), lastSeen), 0.6f) << "the search starts where it was last seen";
    EXPECT_GT(h.Flat(h.point(), hiding), 10.0f) << "not where the player hides";
    EXPECT_LT(h.Flat(h.morvane().position(), lastSeen), 1.0f) << "it ran there";

    float searched = h.StepUntil([&] { return h.ai().currentState != State::Investigate; }, 15);
    EXPECT_EQ(h.ai().currentState, State::Patrol) << "then left";
    EXPECT_GT(searched, 5.0f) << "after a look round";
    EXPECT_FALSE(h.kill().isPlaying());
    EXPECT_EQ(h.game().days, daysBefore);
}

TEST(MorvaneSight, OutOfSightButCloseEnoughToBeHeardThePlayerIsFollowedAndCaught) {
    Hunt h;
    h.SeenThenSlipsThroughOfficeADoor(3);
    // ... and on into the cell corridor, out of sight of the doorway but within earshot of it.
    h.player().SetPosition({-7, 0.9f, -10.5f});
    h.world.StepFrames(2);
    ASSERT_FALSE(h.Seen());
    ASSERT_TRUE(h.ai().PlayerInRange());

    bool searched = false;
    h.StepUntil(
        [&] {
            searched = searched || h.ai().currentState == State::Investigate;
            return h.kill().isPlaying();
        },
        12);
    EXPECT_TRUE(h.kill().isPlaying()) << "it heard where the player went";
    EXPECT_FALSE(searched) << "no search while the player is within earshot";
}

TEST(MorvaneSight, TheChaseScriptWalksIntoItsViewAndItComesStraightAtTheCamera) {
    Hunt h;  // the wake-up is over before the script's first line
    test::RunScript(h.world, "morvane_chase.txt", 1030);  // the screenshot's frame
    ASSERT_EQ(h.ai().currentState, State::Chase);
    engine::Vector3 toPlayer = h.player().position() - h.morvane().position();
    float apart = glm::length(glm::vec2(toPlayer.x, toPlayer.z));
    EXPECT_GT(apart, 2.0f);
    EXPECT_LT(apart, 4.5f);
    engine::Vector3 facing = h.morvane().forward(),
                    view = h.Find("Player/Head").transform().forward();
    engine::Vector2 towards = glm::normalize(glm::vec2(toPlayer.x, toPlayer.z));
    EXPECT_GT(glm::dot(glm::normalize(glm::vec2(facing.x, facing.z)), towards), 0.95f)
        << "coming at it";
    EXPECT_LT(glm::dot(glm::normalize(glm::vec2(view.x, view.z)), towards), -0.97f) << "in view";

    int daysBefore = h.game().days;
    test::RunScript(h.world, "morvane_chase.txt", 1300);
    EXPECT_EQ(h.game().days, daysBefore - 1) << "caught";
}

}  // namespace

namespace {

// Within arm's length of a chasing Morvane and before its eyes, a wall between them still saves
// the player: it captures only what it can see.
TEST(MorvaneSight, ItsReachDoesNotGoThroughAWall) {
    struct Case {
        const char* where;
        engine::Vector3 morvane, player;
        bool caught;
    };
    // In Office B, looking north at the corridor's wall (z = -4).
    const Case cases[] = {
        {"beyond the wall, in the corridor", {4, 0, -3.4f}, {4, 0.9f, -4.5f}, false},
        {"between it and the wall", {4, 0, -2.4f}, {4, 0.9f, -3.4f}, true},
    };
    for (const Case& c : cases) {
        Hunt h;
        h.agent().SetEnabled(false);  // it stands where it is put
        h.PlaceMorvane(c.morvane, 0);
        h.player().SetPosition(c.player);
        h.world.StepFrames(2);
        ASSERT_LT(
            glm::distance(h.Find("Morvane/Grasp").transform().position(), h.player().position()),
            1.2f + 0.9f)
            << c.where << ": within reach";
        h.ai().Chase();
        h.StepUntil([&] { return h.kill().isPlaying(); }, 1.5f);
        EXPECT_EQ(h.kill().isPlaying(), c.caught) << c.where;
    }
}

}  // namespace
