// Rigidbodies: kinematic and dynamic switches, sleep and waking, colliders joining and leaving,
// disabled colliders, colliders following the code that moves them, and syncs that visit only
// what changed.
#include <gtest/gtest.h>

#include <string>

#include "physics_fixture.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::PhysicsWorld;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::Vector3;
using engine::testing::HeadlessWorld;
using test::AddBody;
using test::kDown;
using test::Physics;
using test::RayDownHits;
using test::SpawnBox;
using test::SpawnFloor;

// --- rigidbodies -------------------------------------------------------------------------------

TEST(PhysicsBodies, KinematicBodyHoldsThenTurnsDynamicInPlaceAtRest) {
    HeadlessWorld world;
    SpawnFloor(world);
    auto& box = SpawnBox(world, "Box", {0, 2, 0});
    auto& body = AddBody(world, box.gameObject(), /*kinematic=*/true);
    world.StartScene();

    world.StepSeconds(1);
    EXPECT_FLOAT_EQ(box.transform().position().y, 2) << "kinematic bodies do not fall";

    body.SetKinematic(false);
    EXPECT_EQ(body.velocity(), Vector3(0)) << "starts at rest";
    // A longer frame could run several steps, and the velocity check below expects just one: -9.81
    // * 0.02, about -0.196 m/s.
    world.StepFrame(PhysicsWorld::kStep);  // exactly one fixed step
    EXPECT_NEAR(box.transform().position().y, 2, 0.01f) << "no jump at the switch";
    EXPECT_NEAR(body.velocity().y, -9.81f * 0.02f, 0.01f)
        << "one step of gravity, no pushed velocity";

    // From rest, 0.4 s of free fall covers about 0.78 m, which takes the box from 2 to roughly
    // 1.2.
    world.StepSeconds(0.4f);
    EXPECT_LT(box.transform().position().y, 1.5f) << "falls once dynamic";
}

TEST(PhysicsBodies, TurningKinematicStopsItWhereItIs) {
    HeadlessWorld world;
    auto& box = SpawnBox(world, "Box", {0, 10, 0});
    auto& body = AddBody(world, box.gameObject());
    world.StartScene();

    world.StepSeconds(0.5f);
    // Half a second of gravity gives about -4.9 m/s. The body must really be moving here, or the
    // zero velocity after the switch would prove nothing.
    ASSERT_LT(body.velocity().y, -3);
    body.SetKinematic(true);
    // Read after the switch but before any further step, so it is the height the body must keep.
    float y = box.transform().position().y;
    EXPECT_EQ(body.velocity(), Vector3(0));
    world.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(box.transform().position().y, y);
}

TEST(PhysicsBodies, DynamicBodyMovedByCodeKeepsItsVelocity) {
    HeadlessWorld world;
    auto& box = SpawnBox(world, "Box", {0, 5, 0});
    // Without gravity nothing but the code below changes the velocity, so it can be compared after
    // the move.
    auto& body =
        world.AddTo<Rigidbody>(box.gameObject(), [](Rigidbody& rb) { rb.useGravity = false; });
    world.StartScene();
    // One frame runs first, so the velocity and the move act on a body that is already being
    // simulated.
    world.StepFrame();
    body.SetVelocity({5, 0, 0});

    // A jump of 100 m. If it were taken as motion instead of a new place, the velocity check below
    // would be far off 5.
    box.transform().SetPosition({100, 5, 0});
    world.StepFrames(2, PhysicsWorld::kStep);  // two fixed steps

    // Two 0.02 s steps at 5 m/s add 0.2 m to the new place, so x ends near 100.2.
    EXPECT_NEAR(box.transform().position().x, 100 + 5 * 2 * PhysicsWorld::kStep, 1e-3f);
    EXPECT_NEAR(body.velocity().x, 5, 1e-3f);
}

TEST(PhysicsBodies, KinematicBodyFollowsCodeAndPushesWithoutBeingPushed) {
    HeadlessWorld world;
    SpawnFloor(world);
    auto& pusher = SpawnBox(world, "Pusher", {-2, 0.5f, 0});
    AddBody(world, pusher.gameObject(), /*kinematic=*/true);
    auto& crate = SpawnBox(world, "Crate", {0, 0.5f, 0});
    AddBody(world, crate.gameObject());
    world.StartScene();
    // Lets the crate settle before the pusher sets off.
    world.StepSeconds(0.5f);

    for (int frame = 0; frame < 60; ++frame) {
        // 60 frames of 0.02 m make 1.2 m in all, from -2 to -0.8.
        pusher.transform().Translate({0.02f, 0, 0});  // 1.2 m/s
        world.StepFrame();
    }

    // The tight tolerance is the "without being pushed" half of the test: contact with the crate
    // must not hold the pusher back or shift it.
    EXPECT_NEAR(pusher.transform().position().x, -0.8f, 1e-4f);
    EXPECT_GT(crate.transform().position().x, 0.1f) << "the crate was shoved along";
    EXPECT_GE(crate.transform().position().x - pusher.transform().position().x, 0.95f)
        << "and not run through";
}

TEST(PhysicsBodies, SleepingBodyWakesWhenWhatItRestsOnIsMovedAway) {
    HeadlessWorld world;
    auto& shelf = SpawnBox(world, "Shelf", {0, 1.5f, 0}, {2, 0.2f, 2});
    // The shelf's top is at 1.5 + 0.1 = 1.6 and the bottle's half height is 0.25, so at 1.85 it
    // starts exactly at rest, with no drop.
    auto& bottle = SpawnBox(world, "Bottle", {0, 1.85f, 0}, {0.2f, 0.5f, 0.2f});
    auto& body = AddBody(world, bottle.gameObject());
    world.StartScene();
    world.StepSeconds(4);
    // An awake body would fall anyway once the shelf went, so the test means something only if the
    // bottle is asleep first.
    ASSERT_FALSE(body.isAwake()) << "settled bodies sleep";
    ASSERT_NEAR(bottle.transform().position().y, 1.85f, 0.02f);

    // The shelf has no rigidbody; it is moved through its transform alone, and that move has to
    // wake the bottle. At 10 m away, none of its 2 m width stays underneath.
    shelf.transform().SetPosition({10, 1.5f, 0});
    world.StepSeconds(0.5f);

    // No floor lies below: half a second of fall covers about 1.2 m, from 1.85 to roughly 0.6.
    EXPECT_LT(bottle.transform().position().y, 1.0f) << "the bottle falls once the shelf is gone";
}

TEST(PhysicsBodies, ItemWithATriggerPartSettlesAndSleeps) {
    HeadlessWorld world;
    SpawnFloor(world);
    auto& lamp = SpawnBox(world, "Lamp", {0, 1, 0}, {0.4f, 0.4f, 0.4f});
    auto& body = AddBody(world, lamp.gameObject());
    // Glow gets no rigidbody of its own; as a child of Lamp it joins the lamp's body, which the
    // attachedRigidbody check confirms.
    auto& glow = SpawnBox(world, "Glow", {0, 1, 0}, {2, 2, 2}, 0, &lamp.transform());
    glow.isTrigger = true;
    world.StartScene();

    world.StepSeconds(4);

    EXPECT_EQ(glow.attachedRigidbody(), &body);
    // 0.2 is half the lamp's 0.4 m height: it rests on its own solid box.
    EXPECT_NEAR(lamp.transform().position().y, 0.2f, 0.02f) << "its trigger does not hold it up";
    EXPECT_FALSE(body.isAwake());
}

// One way for a rigidbody to come, go or change in a running scene. The box starts at y = 10,
// change runs after one frame, and fallsAfter says whether the box is below 9 half a second later.
struct BodyChangeCase {
    const char* name;
    bool startsWithBody;
    void (*change)(HeadlessWorld& world, GameObject& box);
    bool fallsAfter;
    // GoogleTest finds this by argument-dependent look-up and prints the case name in its messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const BodyChangeCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsBodyChanges : public ::testing::TestWithParam<BodyChangeCase> {};

TEST_P(PhysicsBodyChanges, CollidersFollowTheirRigidbodyComingAndGoing) {
    const BodyChangeCase& c = GetParam();
    HeadlessWorld world;
    auto& box = SpawnBox(world, "Box", {0, 10, 0});
    // Kinematic, so the box is still at 10 when the change comes.
    if (c.startsWithBody) AddBody(world, box.gameObject(), /*kinematic=*/true);
    world.StartScene();
    world.StepFrame();

    c.change(world, box.gameObject());
    world.StepSeconds(0.5f);

    // Half a second of free fall from 10 covers about 1.2 m, so 9 separates a falling box from one
    // that stays.
    EXPECT_EQ(box.transform().position().y < 9, c.fallsAfter);
    // The ray starts above wherever the box ended up, so the same check serves the cases that fall
    // and those that stay.
    Vector3 p = box.transform().position();
    EXPECT_TRUE(RayDownHits(world, p + Vector3(0, 5, 0), "Box")) << "still a collider where it is";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsBodyChanges,
    ::testing::Values(
        BodyChangeCase{"RigidbodyAdded", false,
                       [](HeadlessWorld& w, GameObject& go) { w.AddTo<Rigidbody>(go); }, true},
        BodyChangeCase{"RigidbodyDestroyed", true,
                       [](HeadlessWorld& w, GameObject& go) {
                           // Made dynamic first: a kinematic body would hold the box at 10 anyway
                           // and hide a Destroy that had no effect.
                           go.GetComponent<Rigidbody>()->SetKinematic(false);
                           w.Destroy(*go.GetComponent<Rigidbody>());
                       },
                       false},
        BodyChangeCase{"RigidbodyDisabled", true,
                       [](HeadlessWorld&, GameObject& go) {
                           // Dynamic first here too, so that only the disabling can be what keeps
                           // the box from falling.
                           go.GetComponent<Rigidbody>()->SetKinematic(false);
                           go.GetComponent<Rigidbody>()->SetEnabled(false);
                       },
                       false},
        BodyChangeCase{"KinematicFieldCleared", true,
                       [](HeadlessWorld&, GameObject& go) {
                           // Writes the field directly instead of calling SetKinematic; the
                           // simulation must pick the new value up by itself.
                           go.GetComponent<Rigidbody>()->isKinematic = false;
                       },
                       true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- enabling ----------------------------------------------------------------------------------

struct DisableCase {
    // The two functions form a pair: enable has to undo exactly what disable did, since the test
    // ends by finding the floor again.
    const char* name;
    void (*disable)(BoxCollider& floor);
    void (*enable)(BoxCollider& floor);
    friend void PrintTo(const DisableCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsDisabledFloor : public ::testing::TestWithParam<DisableCase> {};

TEST_P(PhysicsDisabledFloor, NeitherCollidesNorIsHitUntilEnabledAgain) {
    HeadlessWorld world;
    auto& floor = SpawnFloor(world);
    // Set off to the side at x = 5, z = 5, so the box never blocks the rays cast down at the
    // origin.
    auto& box = SpawnBox(world, "Box", {5, 1, 5});
    AddBody(world, box.gameObject());
    world.StartScene();
    world.StepFrame();
    ASSERT_TRUE(RayDownHits(world, {0, 5, 0}, "Floor"));

    GetParam().disable(floor);
    // No frame runs between disabling and this query, so the ray must see the change without
    // waiting for a step.
    EXPECT_FALSE(RayDownHits(world, {0, 5, 0}, "Floor")) << "queries skip it at once";
    world.StepSeconds(1);
    // Starting from y = 1, a free second covers about 4.9 m, well past -1.
    EXPECT_LT(box.transform().position().y, -1) << "the box fell through";
    RaycastHit hit;
    // Stronger than the check by name above: on all layers, nothing at all may be hit at the
    // origin.
    EXPECT_FALSE(Physics(world).Raycast({0, 5, 0}, kDown, 100, engine::kAllLayers, hit));

    GetParam().enable(floor);
    // Enabling is checked only after a frame, so unlike disabling, nothing here promises that
    // queries see it at once.
    world.StepFrame();
    EXPECT_TRUE(RayDownHits(world, {0, 5, 0}, "Floor"));
}

// Covers both switches, the component's own and its game object's, which must have the same effect
// on the collider.
INSTANTIATE_TEST_SUITE_P(
    Ways, PhysicsDisabledFloor,
    ::testing::Values(DisableCase{"Component", [](BoxCollider& f) { f.SetEnabled(false); },
                                  [](BoxCollider& f) { f.SetEnabled(true); }},
                      DisableCase{"Object", [](BoxCollider& f) { f.gameObject().SetActive(false); },
                                  [](BoxCollider& f) { f.gameObject().SetActive(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- following code ----------------------------------------------------------------------------

struct MoveCase {
    const char* name;
    // Moves the collider "Panel" (a child of "Mount") so that it ends above x = 10.
    void (*move)(HeadlessWorld& world);
    friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsFollowsCode : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PhysicsFollowsCode, StaticColliderIsFoundWhereCodePutIt) {
    HeadlessWorld world;
    GameObject& mount = world.SpawnObject("Mount");
    SpawnBox(world, "Panel", {0, 0, 0}, {1, 1, 1}, 0, &mount.transform());
    GameObject& other = world.SpawnObject("OtherMount");
    other.transform().SetPosition({10, 0, 0});
    world.StartScene();
    world.StepFrame();
    // Shows the panel starts at x = 0, so the miss there at the end is the result of the move.
    ASSERT_TRUE(RayDownHits(world, {0, 5, 0}, "Panel"));

    GetParam().move(world);
    world.StepFrame();

    EXPECT_TRUE(RayDownHits(world, {10, 5, 0}, "Panel"));
    // Both places are checked, since a collider left behind at the old place would still pass the
    // line above.
    EXPECT_FALSE(RayDownHits(world, {0, 5, 0}, "Panel"));
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PhysicsFollowsCode,
    ::testing::Values(
        MoveCase{"ParentSetPosition",
                 [](HeadlessWorld& w) {
                     // Only the parent is written to; the panel's local position does not change,
                     // yet its collider has to move.
                     w.Find("Mount")->transform().SetPosition({10, 0, 0});
                 }},
        MoveCase{"ReparentedLocalPoseKept",
                 [](HeadlessWorld& w) {
                     // The false argument keeps the local pose, so the panel jumps to OtherMount
                     // at x = 10. Keeping the world pose would leave it at 0 and the test would
                     // fail.
                     w.Find("Mount/Panel")
                         ->transform()
                         .SetParent(&w.Find("OtherMount")->transform(), false);
                 }},
        MoveCase{"OwnLocalPosition",
                 [](HeadlessWorld& w) {
                     w.Find("Mount/Panel")->transform().SetLocalPosition({10, 0, 0});
                 }},
        MoveCase{"ParentTurned",
                 [](HeadlessWorld& w) {
                     auto& mount = w.Find("Mount")->transform();
                     // With the mount at 5 and the panel at local -5, the panel is still at x = 0.
                     // The half turn makes that offset +5, so it lands at 5 + 5 = 10 by the
                     // rotation alone.
                     mount.SetPosition({5, 0, 0});
                     w.Find("Mount/Panel")->transform().SetLocalPosition({-5, 0, 0});
                     mount.SetEulerAngles({0, 180, 0});  // swings the panel from x = 0 to 10
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsFollowsCode, ColliderJoiningARigidbodyFallsWithIt) {
    HeadlessWorld world;
    GameObject& hand = world.SpawnObject("Hand");
    hand.transform().SetPosition({0, 5, 0});
    // Hand has a body but no collider; the kinematic flag holds it at y = 5 until the card has
    // joined.
    auto& body = AddBody(world, hand, /*kinematic=*/true);
    auto& card = SpawnBox(world, "Card", {3, 5, 0}, {0.3f, 0.02f, 0.2f});
    world.StartScene();
    world.StepFrame();
    ASSERT_EQ(card.attachedRigidbody(), nullptr);

    // The true argument keeps the world pose, so the card stays at x = 3. The attached body is
    // checked straight away, with no step in between.
    card.transform().SetParent(&hand.transform(), true);
    EXPECT_EQ(card.attachedRigidbody(), &body);
    body.SetKinematic(false);
    world.StepSeconds(0.5f);

    // Half a second of fall takes the card from 5 to about 3.8.
    EXPECT_LT(card.transform().position().y, 4.0f) << "the card falls with the hand's body";
    EXPECT_NEAR(card.transform().position().x, 3, 0.01f);
    EXPECT_TRUE(RayDownHits(world, {3, 10, 0}, "Card"));
}

// A room of 40 still crates, a shelf with two crates on it, and a box with a trigger beside its
// solid part: what one sync visits after each change.
TEST(PhysicsSync, VisitsOnlyTheCollidersThatChanged) {
    // The rows run in order on one world, so each starts from what the earlier ones left. visited
    // is the number of collider slots a single sync may touch after the change.
    struct Case {
        const char* what;
        void (*change)(HeadlessWorld& world);
        uint64_t visited;
    };
    const Case cases[] = {
        {"nothing", [](HeadlessWorld&) {}, 0},
        {"one crate moved",
         [](HeadlessWorld& w) {
             // All forty crates share this name. The later row that disables a crate, and the last
             // ray of the test, rely on Find returning the same one again.
             w.Find("Crate")->transform().SetPosition({0, 0, -30});
         },
         1},
        {"the shelf moved, with the crates on it",
         [](HeadlessWorld& w) {
             // Three: the shelf's own collider and those of its two child crates, whose transforms
             // were not written to.
             w.Find("Shelf")->transform().SetPosition({30, 0, 0});
         },
         3},
        {"a box with two colliders turned",
         [](HeadlessWorld& w) {
             // The solid box and the trigger on the same object each count as a visit.
             w.Find("Box")->transform().SetEulerAngles({0, 90, 0});
         },
         2},
        {"a crate moved twice",
         [](HeadlessWorld& w) {
             auto& t = w.Find("Shelf/Top Crate")->transform();
             // Two writes before one sync must cost a single visit, not one per write.
             t.SetLocalPosition({0, 3, 0});
             t.SetLocalPosition({0, 4, 0});
         },
         1},
        {"a crate disabled",
         [](HeadlessWorld& w) { w.Find("Crate")->GetComponent<BoxCollider>()->SetEnabled(false); },
         1},
        {"a collider added",
         [](HeadlessWorld& w) {
             SpawnBox(w, "Late", {0, 0, 30});
         },
         1},
    };
    HeadlessWorld world;
    // A grid of 8 by 5 spaced 2 m apart: i % 8 picks the column and the integer division i / 8 the
    // row, so i = 10 lands at x = 4, z = 2.
    for (int i = 0; i < 40; ++i) SpawnBox(world, "Crate", {2.0f * (i % 8), 0, 2.0f * (i / 8)});
    auto& shelf = SpawnBox(world, "Shelf", {-10, 0, 0}, {2, 0.2f, 1});
    SpawnBox(world, "Low Crate", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, 0, &shelf.transform());
    SpawnBox(world, "Top Crate", {0, 2, 0}, {0.5f, 0.5f, 0.5f}, 0, &shelf.transform());
    auto& box = SpawnBox(world, "Box", {-10, 0, 10});
    world.AddTo<BoxCollider>(box.gameObject(), [](BoxCollider& b) {
        b.isTrigger = true;
        b.size = {2, 2, 2};
    });
    world.StartScene();
    // Lets the first sync of all the new colliders pass before counting starts; otherwise the
    // "nothing" row would see them.
    world.StepFrame();
    for (const Case& c : cases) {
        c.change(world);
        // The counter keeps running, so each check takes the difference from a reading made just
        // before.
        uint64_t before = Physics(world).counts().syncedSlots;
        Physics(world).SyncTransforms();
        EXPECT_EQ(Physics(world).counts().syncedSlots - before, c.visited) << c.what;
        before = Physics(world).counts().syncedSlots;
        world.StepFrame();  // a step and the sensors' sync after it: nothing more to visit
        EXPECT_EQ(Physics(world).counts().syncedSlots - before, 0u) << c.what << ", next frame";
    }
    // And what was visited is where code put it.
    EXPECT_TRUE(RayDownHits(world, {30.8f, 5, 0}, "Shelf"));
    EXPECT_TRUE(RayDownHits(world, {0, 10, 30}, "Late"));
    // The crate was moved to z = -30 by an earlier row, so the ray would find it there if it were
    // still enabled.
    EXPECT_FALSE(RayDownHits(world, {0, 5, -30}, "Crate")) << "disabled";
}

}  // namespace
