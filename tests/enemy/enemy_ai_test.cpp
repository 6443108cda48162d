// The enemy's state switch: which trees run, the walk speed, the investigate point, doors, the
// capture and the return after it, and the idle flag from the agent's speed.
#include "enemy/enemy_ai.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/spine_fixture.h"
#include "interaction/door.h"
#include "interaction/item.h"
#include "noise/noise_maker.h"
#include "platform/ai/behaviour_tree.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/navigation/nav_agent.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/sensors/range_sensor.h"

namespace {

using engine::Animator;
using engine::BehaviourTree;
using engine::Vector3;
using State = EnemyAi::BehaviorType;

const int kIdle = Animator::StringToHash("IsIdle");
const int kWalk = Animator::StringToHash("WalkSpeed");

// Counts how often each tree (re)starts: every tree's root notes its name, then waits.
class TreeStarts : public engine::Component {
public:
    std::string log;
    void Note(std::string what) { log += what + " "; }
    static void Reflect(engine::TypeBuilder<TreeStarts>& type) {
        // The trees' actions name this method by the string "Note", so the two must stay the same.
        type.Method("Note", &TreeStarts::Note);
    }
};

// The spine scene plus the enemy: agent, animator on a child, two Patrol trees, one Chase, one
// Investigate and one "Lookout" that no state names; a reach sensor for doors, the investigate
// point and the kill cutscene.
struct Hunt : test::Spine {
    // These initialisers run in declaration order, after the Spine base has built the world. The
    // enemy must stay above body and reach, which take its transform as their parent.
    engine::GameObject& enemy = world.SpawnObject("Enemy");
    engine::GameObject& body = world.SpawnObject("Body", &enemy.transform());
    engine::GameObject& reach = world.SpawnObject("Reach", &enemy.transform());
    engine::GameObject& point = world.SpawnObject("Investigate Point");
    // The 3 s length outlasts the half second or so that a test steps after Kill, so the cutscene
    // is still running when it is checked.
    engine::CutscenePlayer& kill = world.Spawn<engine::CutscenePlayer>(
        "Kill", [](engine::CutscenePlayer& c) { c.timeline.duration = 3; });
    EnemyAi* ai = nullptr;
    engine::NavAgent* agent = nullptr;
    Animator* animator = nullptr;
    TreeStarts* starts = nullptr;

    Hunt() : Spine(/*instantStart=*/true) {
        enemy.SetLayer(9);
        enemy.transform().SetLocalPosition({-4, 0, -4});
        agent = &world.AddTo<engine::NavAgent>(enemy, [](engine::NavAgent& a) { a.speed = 2; });
        starts = &world.AddTo<TreeStarts>(enemy);
        // Running() lists the trees in this order, which is why the expected strings read "Patrol
        // Lookout Patrol ". Two trees share the name Patrol to show that a state switches every
        // tree of its name, not just the first.
        for (auto [name, on] : {std::pair{"Patrol", true},
                                {"Chase", false},
                                {"Investigate", false},
                                {"Lookout", true},
                                {"Patrol", true}})
            world.AddTo<BehaviourTree>(enemy, [this, name = name, on = on](BehaviourTree& t) {
                t.treeName = name;
                t.SetEnabled(on);
                t.root.kind = engine::BtKind::Action;
                // The wait is far longer than any test here runs, so a name in the log means the
                // tree was started, not that it finished and looped.
                t.root.seconds = 100;
                // The action is wired by hand: target object, component and method names, the
                // reflected type, and the tree's own name as the one argument.
                t.root.call.target = &enemy;
                t.root.call.component = "TreeStarts";
                t.root.call.method = "Note";
                t.root.call.type = &engine::TypeRegistry::Get<TreeStarts>();
                t.root.call.args = {std::string(name)};
                t.root.call.hasArgs = true;
            });
        animator = &world.AddTo<Animator>(body);
        auto& sensor =
            world.AddTo<engine::RangeSensor>(reach, [](engine::RangeSensor& r) { r.radius = 3; });
        ai = &world.AddTo<EnemyAi>(enemy, [this, &sensor](EnemyAi& e) {
            e.investigatePointTransform = &point;
            e.interactionSensor = &sensor;
            e.killCutscene = &kill;
        });
        world.StartScene();
        // The trees enabled at the outset note their names during this frame. Clearing the log
        // afterwards leaves only the starts a test causes.
        world.StepFrame();
        starts->log.clear();
    }

    // Names of the enabled trees in the order they were added, each followed by a space.
    // Duplicates are kept, and the result is empty when none is enabled.
    std::string Running() {
        std::string out;
        for (BehaviourTree* t : enemy.GetComponents<BehaviourTree>())
            if (t->enabled()) out += t->treeName + " ";
        return out;
    }

    // A door leaf on a hinge `at`, within reach; `own` false puts the door on a child of the
    // object the sensor finds.
    Door& AddDoor(const char* name, Vector3 at, bool own = true) {
        engine::GameObject& hinge = world.SpawnObject(std::string(name) + " Hinge");
        hinge.transform().SetLocalPosition(at);
        engine::GameObject& leaf = world.SpawnObject(name, &hinge.transform());
        // The collider sits on the leaf in both variants, so the leaf is what the sensor finds;
        // only the place of the Door component differs.
        world.AddTo<engine::BoxCollider>(leaf);
        if (own) return world.AddTo<Door>(leaf, [](Door& d) { d.angle = 90; });
        engine::GameObject& inner = world.SpawnObject("Inner Door", &leaf.transform());
        return world.AddTo<Door>(inner, [](Door& d) { d.angle = 90; });
    }
};

// One call sequence on a fresh Hunt, which begins in Patrol, and what must hold right after it,
// with no frame stepped in between.
struct SwitchCase {
    const char* name;
    std::function<void(EnemyAi&)> act;
    State state;
    float walkSpeed;  // 0: never written
    const char* running;
};

class StateSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(StateSwitch, RunsTheTreesNamedAfterTheNewStateOnly) {
    const SwitchCase& c = GetParam();
    Hunt h;
    c.act(*h.ai);
    EXPECT_EQ(h.ai->currentState, c.state);
    // The animator reads 0 until a state change writes WalkSpeed. That tells an ignored call
    // (Patrol, 0) from a real return to Patrol (1.0), though state and trees look alike in both.
    EXPECT_FLOAT_EQ(h.animator->GetFloat(kWalk), c.walkSpeed);
    // Lookout stays in every expected list: a switch touches only the trees named after a state.
    EXPECT_EQ(h.Running(), c.running);
}

INSTANTIATE_TEST_SUITE_P(
    Enemy, StateSwitch,
    ::testing::Values(SwitchCase{"Chase", [](EnemyAi& e) { e.Chase(); }, State::Chase, 1.55f,
                                 "Chase Lookout "},
                      SwitchCase{"Investigate", [](EnemyAi& e) { e.Investigate(); },
                                 State::Investigate, 1.5f, "Investigate Lookout "},
                      SwitchCase{"AttractInvestigates",
                                 [](EnemyAi& e) {
                                     e.Attract({1, 0, 2});
                                 },
                                 State::Investigate, 1.5f, "Investigate Lookout "},
                      SwitchCase{"ChaseThenPatrol",
                                 [](EnemyAi& e) {
                                     e.Chase();
                                     e.Patrol();
                                 },
                                 State::Patrol, 1.0f, "Patrol Lookout Patrol "},
                      SwitchCase{"InvestigateIgnoredWithThePlayerInRange",
                                 [](EnemyAi& e) {
                                     // The range flag has to be set first, because Investigate
                                     // checks it at the moment of the call and is dropped, not
                                     // postponed.
                                     e.SetPlayerRange(true);
                                     e.Investigate();
                                 },
                                 State::Patrol, 0.0f, "Patrol Lookout Patrol "},
                      SwitchCase{"AttractIgnoredWithThePlayerInRange",
                                 [](EnemyAi& e) {
                                     e.SetPlayerRange(true);
                                     e.Attract({1, 0, 2});
                                 },
                                 State::Patrol, 0.0f, "Patrol Lookout Patrol "},
                      SwitchCase{"InvestigateOnceThePlayerLeavesRange",
                                 [](EnemyAi& e) {
                                     e.SetPlayerRange(true);
                                     // Clearing the flag lifts the block but starts nothing by
                                     // itself; the Investigate call that follows does.
                                     e.SetPlayerRange(false);
                                     e.Investigate();
                                 },
                                 State::Investigate, 1.5f, "Investigate Lookout "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Enemy, AttractInRangeStillRecordsTheNoiseAndStopsAimingAtThePlayer) {
    Hunt h;
    h.ai->Chase();
    h.ai->SetPlayerRange(true);
    // Only the change of state is refused while the player is in range. The noise position is
    // stored and the aim leaves the player all the same.
    h.ai->Attract({5, 0, -1});
    EXPECT_EQ(h.ai->currentState, State::Chase);
    EXPECT_FALSE(h.ai->TargetIsPlayer());
    EXPECT_EQ(h.ai->NoisePosition(), Vector3(5, 0, -1));
}

TEST(Enemy, ChangingToTheSameStateRestartsItsTreesAndWritesTheSpeedAgain) {
    Hunt h;
    h.ai->Investigate();
    // The restarted tree runs its root on the next frame, so the log is read only after a step.
    h.world.StepFrame();
    EXPECT_EQ(h.starts->log, "Investigate ");
    EXPECT_EQ(h.ai->PreviousState(), State::Patrol);
    // Zeroing the parameter makes the second write visible; otherwise the old 1.5 would pass the
    // check below.
    h.animator->SetFloat(kWalk, 0);
    h.ai->Investigate();
    h.world.StepFrame();
    EXPECT_EQ(h.starts->log, "Investigate Investigate ") << "stopped and started from its root";
    // The previous state is recorded even when nothing changes: Patrol after the first call,
    // Investigate after the second.
    EXPECT_EQ(h.ai->PreviousState(), State::Investigate);
    EXPECT_FLOAT_EQ(h.animator->GetFloat(kWalk), 1.5f);
}

TEST(Enemy, TheInvestigatePointGoesToTheLastNoiseOrToWhereThePlayerIsNow) {
    Hunt h;
    // Moved off the origin so that the zero expected below can only come from the call.
    h.point.transform().SetPosition({7, 7, 7});
    h.ai->SetInvestigatePosition();
    EXPECT_EQ(h.point.transform().position(), Vector3(0, 0, 0)) << "no chase or noise yet";

    h.ai->Attract({2, 0, -3});
    h.ai->SetInvestigatePosition();
    EXPECT_EQ(h.point.transform().position(), Vector3(2, 0, -3));

    // Chase turns the aim back to the player, overriding the noise at (2, 0, -3). The player's
    // position is read when the point is placed, not stored when the chase begins.
    h.ai->Chase();
    h.player.transform().SetPosition({-6, 0.9f, 8});  // the player ran on after the chase began
    h.ai->Patrol();  // entering Patrol or Investigate keeps aiming at the player
    h.ai->Investigate();
    h.ai->SetInvestigatePosition();
    EXPECT_EQ(h.point.transform().position(), h.player.transform().position());
}

struct DoorCase {
    const char* name;
    std::function<void(EnemyAi&)> enter;
    bool swings;  // off patrol the door swings (collider off during the swing); on patrol only
                  // marked
};
class DoorsInReach : public ::testing::TestWithParam<DoorCase> {};

TEST_P(DoorsInReach, OpenTheirOwnDoorsOnlyAndSwingThemOffPatrol) {
    Hunt h;
    // The enemy and its sensor stand at (-4, 0, -4). This door and the cabinet are each about 1.8
    // m off (1 up, 1.5 across), inside the radius of 3; the far door is about 17 m away.
    Door& door = h.AddDoor("Door", {-4, 1, -2.5f});
    Door& inner = h.AddDoor("Cabinet", {-2.5f, 1, -4}, /*own=*/false);
    Door& far = h.AddDoor("Far Door", {8, 1, 8});
    // The doors were added after the scene had started, so their pending starts are run before the
    // sensor looks and the enemy acts.
    h.world.RunPendingStarts();
    h.world.StepFrame();  // the sensor looks
    GetParam().enter(*h.ai);
    h.ai->OnDetectDoor();
    EXPECT_TRUE(door.isOpen());
    // A disabled collider is the sign of a swing in progress. On patrol the door counts as open at
    // once while its collider stays on.
    EXPECT_EQ(!door.GetComponent<engine::BoxCollider>()->enabled(), GetParam().swings);
    EXPECT_FALSE(inner.isOpen()) << "a door on a child of what the sensor found is not looked at";
    EXPECT_FALSE(far.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Enemy, DoorsInReach,
                         ::testing::Values(DoorCase{"Patrol", [](EnemyAi&) {}, false},
                                           DoorCase{"Chase", [](EnemyAi& e) { e.Chase(); }, true},
                                           DoorCase{"Investigate",
                                                    [](EnemyAi& e) { e.Investigate(); }, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A can held in the player's hand.
Item& HeldCan(Hunt& h) {
    engine::GameObject& go = h.world.SpawnObject("Can");
    go.SetLayer(10);
    go.transform().SetLocalPosition({3, 1.6f, 2});
    go.transform().SetLocalScale({0.2f, 0.2f, 0.2f});
    h.world.AddTo<engine::MeshRenderer>(go);
    h.world.AddTo<engine::BoxCollider>(go);
    h.world.AddTo<engine::Rigidbody>(go);
    h.world.AddTo<engine::Outline>(go);
    h.world.AddTo<engine::AudioSource>(go, [](engine::AudioSource& a) { a.playOnAwake = false; });
    Item& can = h.world.AddTo<Item>(go, [](Item& i) { i.itemName = "Can"; });
    h.world.RunPendingStarts();
    // Interacting puts the can in the player's hand, so EquippedItem() returns it and a later drop
    // can be observed.
    can.Interact();
    return can;
}

TEST(EnemyCapture, APatrollingEnemyNeverCaptures) {
    Hunt h;
    Item& can = HeldCan(h);
    // Called in the starting Patrol state, Kill returns without effect: the can stays in hand, no
    // cutscene plays, and agent and trees keep running.
    h.ai->Kill();
    EXPECT_EQ(h.im->EquippedItem(), &can);
    EXPECT_FALSE(h.kill.isPlaying());
    EXPECT_TRUE(h.agent->enabled());
    EXPECT_EQ(h.Running(), "Patrol Lookout Patrol ");
}

TEST(EnemyCapture, KillHaltsTheEnemyDropsTheItemAndPlaysTheCutsceneThenReEnablePatrols) {
    Hunt h;
    Item& can = HeldCan(h);
    h.ai->Chase();
    // The enemy is sent walking first, so that standing still after Kill proves the halt.
    ASSERT_TRUE(h.agent->SetDestination({6, 0, 6}));
    h.world.StepFrames(10);
    h.ai->Kill();
    EXPECT_EQ(h.ai->currentState, State::Chase) << "the state is left as it was";
    EXPECT_FALSE(h.agent->enabled());
    // Kill stops every tree, Lookout included, unlike a state switch.
    EXPECT_EQ(h.Running(), "");
    EXPECT_EQ(h.im->EquippedItem(), nullptr);
    EXPECT_EQ(can.transform().parent(), nullptr) << "dropped, not destroyed";
    EXPECT_TRUE(h.kill.isPlaying());
    Vector3 halted = h.enemy.transform().position();
    h.world.StepFrames(30);
    EXPECT_EQ(h.enemy.transform().position(), halted);

    h.enemy.transform().SetPosition({-6, 0, 6});  // the cutscene puts it back at its start
    h.ai->ReEnable();
    EXPECT_EQ(h.ai->currentState, State::Patrol);
    EXPECT_TRUE(h.agent->enabled());
    // ReEnable enters Patrol like any other switch, so it turns on only the trees of that name.
    EXPECT_EQ(h.Running(), "Patrol Patrol ") << "the Lookout tree stopped by Kill stays stopped";
    EXPECT_FLOAT_EQ(h.animator->GetFloat(kWalk), 1.0f);
    // From (-6, 0, 6) to the earlier destination (6, 0, 6) is 12 m along x.
    EXPECT_NEAR(h.agent->remainingDistance(), 12, 0.3f) << "a new path from where it stands";
}

struct IdleCase {
    const char* name;
    float threshold;
    bool walking;
    bool idle;
};
class IdleFlag : public ::testing::TestWithParam<IdleCase> {};

// The flag is squared speed < threshold, strictly. At 2 m/s the square is 4: below 4.5 is idle,
// above 3.5 is not. Comparing the plain speed would call the 3.5 case idle, since 2 < 3.5.
TEST_P(IdleFlag, ComparesTheSquaredSpeedWithTheThreshold) {
    const IdleCase& c = GetParam();
    Hunt h;
    h.ai->movementThreshold = c.threshold;
    if (c.walking) {
        // The goal is 10 m off, about 5 s of walking, so the agent is still under way when the
        // flag is read.
        ASSERT_TRUE(h.agent->SetDestination({6, 0, -4}));  // 2 m/s: squared speed 4
    }
    h.world.StepFrames(5);
    EXPECT_EQ(h.animator->GetBool(kIdle), c.idle);
}

INSTANTIATE_TEST_SUITE_P(Enemy, IdleFlag,
                         ::testing::Values(IdleCase{"StandingIsIdle", 0.05f, false, true},
                                           IdleCase{"StandingAtThresholdZeroIsNot", 0.0f, false,
                                                    false},  // 0 < 0 fails
                                           IdleCase{"WalkingIsNot", 0.05f, true, false},
                                           IdleCase{"WalkingBelowAHighThreshold", 4.5f, true, true},
                                           IdleCase{"WalkingJustAboveIt", 3.5f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Placed after the unnamed namespace closes; its names remain visible in the rest of this source
// file.
ENGINE_REGISTER_TYPE(TreeStarts)
