/*
 * Builds small scenes in a headless world, steps them through time and checks where bodies end up,
 * what contacts and triggers they report, and what rays and spheres find. A typical test spawns
 * colliders, adds bodies and recorders, starts the scene and steps it before reading transforms,
 * recorder lists or hits. Where a check follows a change with no step between, it shows that the
 * change takes effect at once. Changes to bodies, floors and parents are tables of function
 * pointers, each table run through one test body. The last test loads its scene from a file and
 * reads the log instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::GameObject;
using engine::LayerBit;
using engine::PhysicsWorld;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::Vector3;
using engine::testing::HeadlessWorld;

constexpr Vector3 kDown{0, -1, 0};

// Remembers every contact-begin and trigger-enter its object gets.
class ContactRecorder : public engine::Component {
public:
    // Holds copies of the other object's name and layer rather than a pointer, so an entry can
    // still be read after that object has been destroyed.
    struct Contact {
        std::string other;
        int layer;
        // Points towards the object that records it: a box landing on the floor gets a normal
        // facing up, and the floor gets one facing down for the same touch.
        Vector3 normal;
        float impulse;
        double time;
    };
    std::vector<Contact> contacts;
    std::vector<std::string> triggers;

    void OnCollisionEnter(const engine::Collision& c) override {
        contacts.push_back({c.gameObject->name(), c.gameObject->layer(), c.normal, c.impulse,
                            gameObject().world().time().time});
    }
    void OnTriggerEnter(Collider& other) override { triggers.push_back(other.gameObject().name()); }
};

// Size goes in through the setup callback; layer and position follow once the object exists. The
// position is in world space even when there is a parent, so a parent should be placed before its
// children are spawned: moving it afterwards would carry them along.
BoxCollider& SpawnBox(HeadlessWorld& world, const std::string& name, Vector3 position,
                      Vector3 size = {1, 1, 1}, int layer = 0,
                      engine::Transform* parent = nullptr) {
    auto& box = world.Spawn<BoxCollider>(
        name, [size](BoxCollider& b) { b.size = size; }, parent);
    box.gameObject().SetLayer(layer);
    box.transform().SetPosition(position);
    return box;
}

// A 20 x 1 x 20 slab whose top is at y = 0.
BoxCollider& SpawnFloor(HeadlessWorld& world, int layer = 20) {
    return SpawnBox(world, "Floor", {0, -0.5f, 0}, {20, 1, 20}, layer);
}

// Sets the kinematic choice as a plain field during setup. Tests that change it on a running body
// go through SetKinematic, apart from the case that is about the field itself.
Rigidbody& AddBody(HeadlessWorld& world, GameObject& go, bool kinematic = false) {
    return world.AddTo<Rigidbody>(go, [kinematic](Rigidbody& rb) { rb.isKinematic = kinematic; });
}

PhysicsWorld& Physics(HeadlessWorld& world) {
    return world.GetFacility<PhysicsWorld>();
}

// True when the nearest hit below the start has this name, so another collider in between makes it
// false just as a miss does. The name is compared after Raycast has succeeded, since hit is not
// filled in on a miss. Start above the collider, as a ray from inside does not report it.
bool RayDownHits(HeadlessWorld& world, Vector3 from, const std::string& name,
                 uint32_t mask = engine::kAllLayers) {
    RaycastHit hit;
    return Physics(world).Raycast(from, kDown, 100, mask, hit) && hit.gameObject->name() == name;
}

// --- contacts ----------------------------------------------------------------------------------

TEST(PhysicsContacts, DroppedBoxReportsFloorLayerAgainAfterEachBounce) {
    HeadlessWorld world;
    auto& floor = SpawnFloor(world, 20);
    auto& box = SpawnBox(world, "Box", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    // Enough to rebound clearly: the box lands at about 7.3 m/s, and a full 0.6 of that would keep
    // it in the air for some 0.9 s.
    box.bounciness = 0.6f;
    auto& body = AddBody(world, box.gameObject());
    auto& boxLog = world.AddTo<ContactRecorder>(box.gameObject());
    auto& floorLog = world.AddTo<ContactRecorder>(floor.gameObject());
    world.StartScene();

    world.StepSeconds(4);

    // Ends the test if there are fewer than two contacts, because contacts[1] is read below.
    ASSERT_GE(boxLog.contacts.size(), 2u) << "a bouncing box touches the floor more than once";
    for (const auto& c : boxLog.contacts) {
        EXPECT_EQ(c.other, "Floor");
        EXPECT_EQ(c.layer, 20);
        EXPECT_GT(c.normal.y, 0.9f) << "the floor pushes the box up";
    }
    // Free fall from 3 m (bottom at 2.75 m) takes about 0.75 s.
    EXPECT_NEAR(boxLog.contacts[0].time, 0.75, 0.06);
    EXPECT_GT(boxLog.contacts[0].impulse, 0);
    EXPECT_GT(boxLog.contacts[1].time, boxLog.contacts[0].time + 0.2) << "a bounce, not jitter";
    // The floor hears of the same touches, facing the other way.
    ASSERT_EQ(floorLog.contacts.size(), boxLog.contacts.size());
    EXPECT_EQ(floorLog.contacts[0].other, "Box");
    EXPECT_LT(floorLog.contacts[0].normal.y, -0.9f);
    // It comes to rest on the floor, not in it.
    EXPECT_NEAR(box.transform().position().y, 0.25f, 0.02f);
    // Together with the height, this shows that the bouncing has died out within the 4 seconds.
    EXPECT_NEAR(body.velocity().y, 0, 0.05f);
}

TEST(PhysicsContacts, NonBouncyBoxTouchesDownOnce) {
    HeadlessWorld world;
    SpawnFloor(world);
    auto& box = SpawnBox(world, "Box", {0, 3, 0});
    AddBody(world, box.gameObject());
    auto& log = world.AddTo<ContactRecorder>(box.gameObject());
    world.StartScene();

    world.StepSeconds(4);

    // The box lands after about 0.7 s and then lies on the floor for more than 3 s. Lasting
    // contact must not be reported as new touches.
    EXPECT_EQ(log.contacts.size(), 1u);
}

TEST(PhysicsContacts, ABodyRestingOnTheFloorTouchesItOnceEvenAsItFallsAsleep) {
    // Flat and thin, placed exactly at rest: the case where contact points come and go for a
    // step when the body falls asleep.
    HeadlessWorld world;
    SpawnFloor(world);
    // Half of 0.06 is 0.03, so the underside starts exactly at the floor's top, y = 0. Touching
    // from the start still has to count as one contact.
    auto& disc = SpawnBox(world, "Disc", {0, 0.03f, 0}, {0.22f, 0.06f, 0.22f});
    AddBody(world, disc.gameObject());
    auto& log = world.AddTo<ContactRecorder>(disc.gameObject());
    world.StartScene();

    world.StepSeconds(5);

    EXPECT_EQ(log.contacts.size(), 1u);
    // Proves that the body did fall asleep in the 5 seconds; without that, the single contact
    // above would say nothing about the moment of sleeping.
    EXPECT_FALSE(disc.gameObject().GetComponent<Rigidbody>()->isAwake());
}

TEST(PhysicsContacts, ChildPartReportsToItselfAndToTheRigidbodyObject) {
    HeadlessWorld world;
    SpawnFloor(world);
    GameObject& item = world.SpawnObject("Item");
    // Placed before the children are spawned, so that their world positions are not shifted
    // afterwards. The item has no collider of its own and collides through its parts.
    item.transform().SetPosition({0, 2, 0});
    auto& body = AddBody(world, item);
    auto& handle =
        SpawnBox(world, "Handle", {0.6f, 2, 0}, {0.2f, 0.2f, 0.2f}, 0, &item.transform());
    // The head's underside is at y = 1.7 and the handle's at 1.9, so the head reaches the floor
    // first and its recorder is the one to check.
    auto& head = SpawnBox(world, "Head", {0, 2, 0}, {0.6f, 0.6f, 0.6f}, 0, &item.transform());
    auto& itemLog = world.AddTo<ContactRecorder>(item);
    auto& headLog = world.AddTo<ContactRecorder>(head.gameObject());
    world.StartScene();

    // Both parts belong to the parent's body as soon as the scene starts, before any step.
    EXPECT_EQ(handle.attachedRigidbody(), &body);
    EXPECT_EQ(head.attachedRigidbody(), &body);
    world.StepSeconds(3);

    ASSERT_FALSE(itemLog.contacts.empty());
    ASSERT_FALSE(headLog.contacts.empty());
    EXPECT_EQ(headLog.contacts[0].other, "Floor");
    EXPECT_EQ(itemLog.contacts[0].other, "Floor");
    // The parts moved as one: the handle kept its place beside the head.
    Vector3 offset = handle.transform().position() - head.transform().position();
    EXPECT_NEAR(glm::length(offset), 0.6f, 0.01f);
    // The object with the body has come down with its parts from y = 2; resting flat on the head
    // it would be at 0.3.
    EXPECT_LT(item.transform().position().y, 0.5f);
}

TEST(PhysicsContacts, TriggerReportsEntryBothWaysAndDoesNotPush) {
    HeadlessWorld world;
    SpawnFloor(world);
    // Fills y 1 to 2, right across the path of the box, whose underside starts at 2.75.
    auto& zone = SpawnBox(world, "Zone", {0, 1.5f, 0}, {2, 1, 2}, 9);
    zone.isTrigger = true;
    auto& box = SpawnBox(world, "Box", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    AddBody(world, box.gameObject());
    auto& boxLog = world.AddTo<ContactRecorder>(box.gameObject());
    auto& zoneLog = world.AddTo<ContactRecorder>(zone.gameObject());
    world.StartScene();

    world.StepSeconds(3);

    // One entry each: the box crosses the zone once, and staying inside for several steps adds
    // nothing.
    EXPECT_EQ(zoneLog.triggers, (std::vector<std::string>{"Box"}));
    EXPECT_EQ(boxLog.triggers, (std::vector<std::string>{"Zone"}));
    // A trigger takes part in no contact, so the floor is the one thing the box may report
    // hitting.
    EXPECT_TRUE(zoneLog.contacts.empty());
    ASSERT_EQ(boxLog.contacts.size(), 1u) << "fell through the trigger onto the floor";
    EXPECT_EQ(boxLog.contacts[0].other, "Floor");
}

// Breaks on its first contact, as a dropped bottle would.
class BreakOnContact : public engine::Component {
public:
    // Destroys the object from within the contact callback, while the step's contacts are still
    // being handed out. That is the hard case for the physics world.
    void OnCollisionEnter(const engine::Collision&) override {
        gameObject().world().Destroy(gameObject());
    }
};

TEST(PhysicsContacts, ObjectDestroyedByItsContactIsGoneForEveryoneElse) {
    HeadlessWorld world;
    auto& floor = SpawnFloor(world);
    auto& floorLog = world.AddTo<ContactRecorder>(floor.gameObject());
    // Two equal boxes dropped from the same height, 2 m apart, land together after about 0.4 s, so
    // one is destroyed while the other's contact is due in the same step.
    for (float x : {-1.0f, 1.0f}) {
        auto& bottle = SpawnBox(world, x < 0 ? "Bottle" : "Jar", {x, 1, 0}, {0.3f, 0.3f, 0.3f});
        AddBody(world, bottle.gameObject());
        world.AddTo<BreakOnContact>(bottle.gameObject());
    }
    world.StartScene();

    world.StepSeconds(1);

    EXPECT_EQ(world.Find("Bottle"), nullptr);
    EXPECT_EQ(world.Find("Jar"), nullptr);
    // The floor may hear of a bottle before the bottle breaks, never after, and only once.
    EXPECT_LE(floorLog.contacts.size(), 2u);
    // The names can be read although both objects are gone, because the recorder copied them.
    for (const auto& c : floorLog.contacts) EXPECT_TRUE(c.other == "Bottle" || c.other == "Jar");
    // Each ray goes down where a box landed; a collider left behind there would be hit before the
    // floor.
    EXPECT_TRUE(RayDownHits(world, {-1, 5, 0}, "Floor"));
    EXPECT_TRUE(RayDownHits(world, {1, 5, 0}, "Floor"));
}

// --- rigidbodies -------------------------------------------------------------------------------

TEST(PhysicsBodies, KinematicBodyHoldsThenTurnsDynamicInPlaceAtRest) {
    HeadlessWorld world;
    SpawnFloor(world);
    auto& box = SpawnBox(world, "Box", {0, 2, 0});
    auto& body = AddBody(world, box.gameObject(), /*kinematic=*/true);
    world.StartScene();

    world.StepSeconds(1);
    // Compared as floats with almost no tolerance: a kinematic body must not sink even slightly.
    EXPECT_FLOAT_EQ(box.transform().position().y, 2) << "kinematic bodies do not fall";

    body.SetKinematic(false);
    // Read before any step, so the velocity has to be zero from the switch itself.
    EXPECT_EQ(body.velocity(), Vector3(0)) << "starts at rest";
    world.StepFrame(PhysicsWorld::kStep);  // exactly one fixed step
    EXPECT_NEAR(box.transform().position().y, 2, 0.01f) << "no jump at the switch";
    // One step of gravity gives about -0.196 m/s and moves the box some 4 mm, inside the 0.01
    // allowed above. The 0.02 has to agree with PhysicsWorld::kStep.
    EXPECT_NEAR(body.velocity().y, -9.81f * 0.02f, 0.01f)
        << "one step of gravity, no pushed velocity";

    world.StepSeconds(0.4f);
    // After about 0.42 s of free fall the box is near y = 1.1, still clear of the floor.
    EXPECT_LT(box.transform().position().y, 1.5f) << "falls once dynamic";
}

TEST(PhysicsBodies, TurningKinematicStopsItWhereItIs) {
    HeadlessWorld world;
    auto& box = SpawnBox(world, "Box", {0, 10, 0});
    auto& body = AddBody(world, box.gameObject());
    world.StartScene();

    world.StepSeconds(0.5f);
    // Makes sure there is motion to stop: half a second of gravity gives about -4.9 m/s.
    ASSERT_LT(body.velocity().y, -3);
    body.SetKinematic(true);
    // Taken after the switch, so the last check covers drift from here on.
    float y = box.transform().position().y;
    EXPECT_EQ(body.velocity(), Vector3(0));
    world.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(box.transform().position().y, y);
}

TEST(PhysicsBodies, DynamicBodyMovedByCodeKeepsItsVelocity) {
    HeadlessWorld world;
    auto& box = SpawnBox(world, "Box", {0, 5, 0});
    // Without gravity, nothing but the set velocity moves the box, which makes its position after
    // two steps exact.
    auto& body =
        world.AddTo<Rigidbody>(box.gameObject(), [](Rigidbody& rb) { rb.useGravity = false; });
    world.StartScene();
    world.StepFrame();
    body.SetVelocity({5, 0, 0});

    box.transform().SetPosition({100, 5, 0});
    world.StepFrames(2, PhysicsWorld::kStep);  // two fixed steps

    // The move to x = 100 is a jump, not motion: the body goes on from there at 5 m/s for two
    // steps. Had the jump been taken as speed, the velocity check below would fail.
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
    // Lets the crate settle on the floor before it is pushed.
    world.StepSeconds(0.5f);

    // Sixty moves of 0.02 take the pusher from -2 to -0.8. Its front face starts at -1.5 and meets
    // the crate's side at -0.5 after 50 frames, so the last ten do the shoving.
    for (int frame = 0; frame < 60; ++frame) {
        pusher.transform().Translate({0.02f, 0, 0});  // 1.2 m/s
        world.StepFrame();
    }

    // Exactly where the code put it: the crate's resistance must not hold a kinematic body back.
    EXPECT_NEAR(pusher.transform().position().x, -0.8f, 1e-4f);
    EXPECT_GT(crate.transform().position().x, 0.1f) << "the crate was shoved along";
    // Two half-widths make 1.0 between centres when the boxes just touch; 0.05 is allowed for
    // slight overlap.
    EXPECT_GE(crate.transform().position().x - pusher.transform().position().x, 0.95f)
        << "and not run through";
}

TEST(PhysicsBodies, SleepingBodyWakesWhenWhatItRestsOnIsMovedAway) {
    HeadlessWorld world;
    auto& shelf = SpawnBox(world, "Shelf", {0, 1.5f, 0}, {2, 0.2f, 2});
    // The shelf's top is at 1.5 + 0.1 = 1.6 and half the bottle is 0.25, so at 1.85 it stands on
    // the shelf from the start.
    auto& bottle = SpawnBox(world, "Bottle", {0, 1.85f, 0}, {0.2f, 0.5f, 0.2f});
    auto& body = AddBody(world, bottle.gameObject());
    world.StartScene();
    world.StepSeconds(4);
    // The bottle has to be asleep before the shelf moves, or the test would not show any waking.
    ASSERT_FALSE(body.isAwake()) << "settled bodies sleep";
    ASSERT_NEAR(bottle.transform().position().y, 1.85f, 0.02f);

    // The shelf has no rigidbody and is moved through its transform, so the physics world has to
    // notice the move and wake what rested on it.
    shelf.transform().SetPosition({10, 1.5f, 0});
    world.StepSeconds(0.5f);

    // Half a second of free fall is about 1.2 m, which brings the bottle to roughly 0.6.
    EXPECT_LT(bottle.transform().position().y, 1.0f) << "the bottle falls once the shelf is gone";
}

TEST(PhysicsBodies, ItemWithATriggerPartSettlesAndSleeps) {
    HeadlessWorld world;
    SpawnFloor(world);
    auto& lamp = SpawnBox(world, "Lamp", {0, 1, 0}, {0.4f, 0.4f, 0.4f});
    auto& body = AddBody(world, lamp.gameObject());
    // Reaches 1 m out from the lamp, so it touches the floor from the start and lies partly in it
    // once the lamp is at rest.
    auto& glow = SpawnBox(world, "Glow", {0, 1, 0}, {2, 2, 2}, 0, &lamp.transform());
    glow.isTrigger = true;
    world.StartScene();

    world.StepSeconds(4);

    EXPECT_EQ(glow.attachedRigidbody(), &body);
    EXPECT_NEAR(lamp.transform().position().y, 0.2f, 0.02f) << "its trigger does not hold it up";
    // The trigger's lasting overlap with the floor must not keep the body awake.
    EXPECT_FALSE(body.isAwake());
}

// One change made to a running box, and whether the box should fall afterwards. The name also
// becomes the test's suffix, so it must be unique and made of letters, digits or underscores.
struct BodyChangeCase {
    const char* name;
    bool startsWithBody;
    // A plain function pointer, so the lambdas given for it cannot capture anything.
    void (*change)(HeadlessWorld& world, GameObject& box);
    bool fallsAfter;
    // GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
    // struct.
    friend void PrintTo(const BodyChangeCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsBodyChanges : public ::testing::TestWithParam<BodyChangeCase> {};

TEST_P(PhysicsBodyChanges, CollidersFollowTheirRigidbodyComingAndGoing) {
    const BodyChangeCase& c = GetParam();
    HeadlessWorld world;
    auto& box = SpawnBox(world, "Box", {0, 10, 0});
    // Kinematic, so the box stays at y = 10 until the change is made.
    if (c.startsWithBody) AddBody(world, box.gameObject(), /*kinematic=*/true);
    world.StartScene();
    world.StepFrame();

    c.change(world, box.gameObject());
    world.StepSeconds(0.5f);

    // Free fall takes the box down about 1.2 m in half a second, to below 9; one that does not
    // fall is still at 10. Comparing the two booleans checks both outcomes.
    EXPECT_EQ(box.transform().position().y < 9, c.fallsAfter);
    Vector3 p = box.transform().position();
    // The ray starts 5 above wherever the box is now, so the check works for a fallen box and a
    // still one.
    EXPECT_TRUE(RayDownHits(world, p + Vector3(0, 5, 0), "Box")) << "still a collider where it is";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsBodyChanges,
    ::testing::Values(
        BodyChangeCase{"RigidbodyAdded", false,
                       [](HeadlessWorld& w, GameObject& go) { w.AddTo<Rigidbody>(go); }, true},
        BodyChangeCase{"RigidbodyDestroyed", true,
                       [](HeadlessWorld& w, GameObject& go) {
                           // Made dynamic first, so that the box would fall if destroying the
                           // component left its body at work.
                           go.GetComponent<Rigidbody>()->SetKinematic(false);
                           w.Destroy(*go.GetComponent<Rigidbody>());
                       },
                       false},
        BodyChangeCase{"RigidbodyDisabled", true,
                       [](HeadlessWorld&, GameObject& go) {
                           // As above, dynamic first: a disabled body that still simulated would
                           // show up as a fall.
                           go.GetComponent<Rigidbody>()->SetKinematic(false);
                           go.GetComponent<Rigidbody>()->SetEnabled(false);
                       },
                       false},
        BodyChangeCase{"KinematicFieldCleared", true,
                       [](HeadlessWorld&, GameObject& go) {
                           // Writes the field without calling SetKinematic, so the physics world
                           // has to pick the change up by itself while stepping.
                           go.GetComponent<Rigidbody>()->isKinematic = false;
                       },
                       true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- enabling ----------------------------------------------------------------------------------

struct DisableCase {
    const char* name;
    // The two functions must undo each other, as the same floor is switched off and on again in
    // one test.
    void (*disable)(BoxCollider& floor);
    void (*enable)(BoxCollider& floor);
    friend void PrintTo(const DisableCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsDisabledFloor : public ::testing::TestWithParam<DisableCase> {};

TEST_P(PhysicsDisabledFloor, NeitherCollidesNorIsHitUntilEnabledAgain) {
    HeadlessWorld world;
    auto& floor = SpawnFloor(world);
    // Stands away from the ray at x = z = 0, so that the ray meets the floor or nothing.
    auto& box = SpawnBox(world, "Box", {5, 1, 5});
    AddBody(world, box.gameObject());
    world.StartScene();
    world.StepFrame();
    ASSERT_TRUE(RayDownHits(world, {0, 5, 0}, "Floor"));

    GetParam().disable(floor);
    // Checked before any step, unlike the fall below, which needs time.
    EXPECT_FALSE(RayDownHits(world, {0, 5, 0}, "Floor")) << "queries skip it at once";
    world.StepSeconds(1);
    // A second of free fall takes the box from y = 1 to about -3.9; a floor still in place would
    // have held it at 0.5.
    EXPECT_LT(box.transform().position().y, -1) << "the box fell through";
    RaycastHit hit;
    // Accepts any layer and any name, so it shows that nothing at all is left on the ray after
    // stepping either.
    EXPECT_FALSE(Physics(world).Raycast({0, 5, 0}, kDown, 100, engine::kAllLayers, hit));

    GetParam().enable(floor);
    // Coming back is checked after one frame, not at once as for disabling.
    world.StepFrame();
    EXPECT_TRUE(RayDownHits(world, {0, 5, 0}, "Floor"));
}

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
    // Already at x = 10 for the reparenting case; the other cases leave it alone.
    other.transform().SetPosition({10, 0, 0});
    world.StartScene();
    world.StepFrame();
    ASSERT_TRUE(RayDownHits(world, {0, 5, 0}, "Panel"));

    GetParam().move(world);
    world.StepFrame();

    // Both places are checked: a collider that was copied or left behind at x = 0 would pass the
    // first check and fail the second.
    EXPECT_TRUE(RayDownHits(world, {10, 5, 0}, "Panel"));
    EXPECT_FALSE(RayDownHits(world, {0, 5, 0}, "Panel"));
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PhysicsFollowsCode,
    ::testing::Values(
        MoveCase{"ParentSetPosition",
                 [](HeadlessWorld& w) {
                     w.Find("Mount")->transform().SetPosition({10, 0, 0});
                 }},
        MoveCase{"ReparentedLocalPoseKept",
                 [](HeadlessWorld& w) {
                     // With false, the panel keeps its local position (0, 0, 0), which under
                     // OtherMount means x = 10 in the world.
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
                     mount.SetPosition({5, 0, 0});
                     // Mount at 5 and a local -5 put the panel back at x = 0, so the turn alone
                     // moves it: -5 becomes +5 about the mount, which makes 10.
                     w.Find("Mount/Panel")->transform().SetLocalPosition({-5, 0, 0});
                     mount.SetEulerAngles({0, 180, 0});  // swings the panel from x = 0 to 10
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test under the same suite name; it takes no MoveCase and runs once.
TEST(PhysicsFollowsCode, ColliderJoiningARigidbodyFallsWithIt) {
    HeadlessWorld world;
    GameObject& hand = world.SpawnObject("Hand");
    hand.transform().SetPosition({0, 5, 0});
    auto& body = AddBody(world, hand, /*kinematic=*/true);
    auto& card = SpawnBox(world, "Card", {3, 5, 0}, {0.3f, 0.02f, 0.2f});
    world.StartScene();
    world.StepFrame();
    ASSERT_EQ(card.attachedRigidbody(), nullptr);

    // With true, the card keeps its place in the world, 3 m to the side of the hand, and so gains
    // a local offset.
    card.transform().SetParent(&hand.transform(), true);
    // The collider changes over to the hand's body on reparenting, with no step in between.
    EXPECT_EQ(card.attachedRigidbody(), &body);
    body.SetKinematic(false);
    world.StepSeconds(0.5f);

    EXPECT_LT(card.transform().position().y, 4.0f) << "the card falls with the hand's body";
    // Card and hand are one body falling freely, so the card drops straight down without swinging
    // in towards the hand.
    EXPECT_NEAR(card.transform().position().x, 3, 0.01f);
    EXPECT_TRUE(RayDownHits(world, {3, 10, 0}, "Card"));
}

// --- queries -----------------------------------------------------------------------------------

// Three boxes stacked down the Y axis, on layers 3, 4 and 5, plus a trigger on layer 6 above them.
class PhysicsQueries : public ::testing::Test {
protected:
    void SetUp() override {
        SpawnBox(world, "Top", {0, 6, 0}, {1, 1, 1}, 3);
        SpawnBox(world, "Middle", {0, 3, 0}, {1, 1, 1}, 4);
        SpawnBox(world, "Bottom", {0, 0, 0}, {1, 1, 1}, 5);
        SpawnBox(world, "Zone", {0, 8, 0}, {1, 1, 1}, 6).isTrigger = true;
        // Ball and Pill stand 4 units to either side of the stack, out of reach of the rays down
        // the Y axis.
        auto& ball = world.Spawn<engine::SphereCollider>("Ball", [](auto& s) { s.radius = 0.5f; });
        ball.transform().SetPosition({4, 0, 0});
        ball.gameObject().SetLayer(7);
        auto& pill = world.Spawn<engine::CapsuleCollider>("Pill", [](auto& c) {
            c.radius = 0.25f;
            c.height = 2;
        });
        pill.transform().SetPosition({-4, 0, 0});
        pill.gameObject().SetLayer(7);
        world.StartScene();
        world.StepFrame();
    }
    std::vector<std::string> RayAllNames(Vector3 from, Vector3 dir, uint32_t mask,
                                         bool triggers = false) {
        Physics(world).RaycastAll(from, dir, 100, mask, hits, triggers);
        std::vector<std::string> names;
        for (const auto& h : hits) names.push_back(h.gameObject->name());
        return names;
    }
    std::vector<std::string> OverlapNames(Vector3 center, float radius, uint32_t mask,
                                          bool triggers = true) {
        Physics(world).OverlapSphere(center, radius, mask, found, triggers);
        std::vector<std::string> names;
        // found holds pointers to colliders in the world, so the names are read here while those
        // objects exist.
        for (Collider* c : found) names.push_back(c->gameObject().name());
        std::sort(names.begin(), names.end());
        return names;
    }
    HeadlessWorld world;
    std::vector<RaycastHit> hits;
    std::vector<Collider*> found;
};

TEST_F(PhysicsQueries, RaycastAllIsSortedNearestFirstAndFilteredByLayer) {
    struct Case {
        uint32_t mask;
        bool triggers;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {engine::kAllLayers, false, {"Top", "Middle", "Bottom"}},
        {engine::kAllLayers, true, {"Zone", "Top", "Middle", "Bottom"}},
        {LayerBit(3) | LayerBit(5), false, {"Top", "Bottom"}},
        {LayerBit(4), false, {"Middle"}},
        {LayerBit(6), false, {}},
        {0, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RayAllNames({0, 20, 0}, kDown, c.mask, c.triggers), c.expected)
            << "mask " << c.mask << " triggers " << c.triggers;
    // Distances and points belong to the faces the ray meets.
    RayAllNames({0, 20, 0}, kDown, engine::kAllLayers);
    // Ends the test on a wrong count, as the lines below index up to hits[2].
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[0].distance, 13.5f, 0.01f);
    EXPECT_NEAR(hits[1].point.y, 3.5f, 0.01f);
    // The ray comes down on Bottom's upper face, whose normal points back up towards it.
    EXPECT_NEAR(hits[2].normal.y, 1, 1e-3f);
}

TEST_F(PhysicsQueries, RaycastReportsTheNearestAcceptedHit) {
    RaycastHit hit;
    ASSERT_TRUE(Physics(world).Raycast({0, 20, 0}, kDown, 100, LayerBit(4) | LayerBit(5), hit));
    EXPECT_EQ(hit.gameObject->name(), "Middle");
    EXPECT_EQ(hit.collider, hit.gameObject->GetComponent<Collider>());
    EXPECT_FALSE(Physics(world).Raycast({0, 20, 0}, kDown, 10, LayerBit(4), hit)) << "too short";
    // Pointing up from y = 20, the ray has everything behind it; the highest box, Zone, ends at
    // 8.5.
    EXPECT_FALSE(Physics(world).Raycast({0, 20, 0}, {0, 1, 0}, 100, engine::kAllLayers, hit));
}

TEST_F(PhysicsQueries, RayStartingInsideAColliderDoesNotReportIt) {
    EXPECT_EQ(RayAllNames({0, 3, 0}, kDown, engine::kAllLayers),
              (std::vector<std::string>{"Bottom"}));
}

TEST_F(PhysicsQueries, QueriesReadTheLayerAtQueryTime) {
    world.Find("Middle")->SetLayer(12);
    EXPECT_EQ(RayAllNames({0, 20, 0}, kDown, LayerBit(12)), (std::vector<std::string>{"Middle"}));
    EXPECT_EQ(RayAllNames({0, 20, 0}, kDown, LayerBit(4)), (std::vector<std::string>{}));
    EXPECT_EQ(OverlapNames({0, 3, 0}, 0.1f, LayerBit(12)), (std::vector<std::string>{"Middle"}));
}

TEST_F(PhysicsQueries, OverlapSphereFindsShapesByTheirTrueOutline) {
    struct Case {
        Vector3 center;
        float radius;
        uint32_t mask;
        bool triggers;
        std::vector<std::string> expected;
    };
    // Rows come in pairs that differ in one value, such as radius, mask or trigger flag, so a
    // failure points at the rule that broke. The ball at x = 4 ends at 4.5, and a sphere at 4.6
    // with radius 0.2 reaches it.
    const Case cases[] = {
        {{0, 3, 0}, 0.1f, engine::kAllLayers, true, {"Middle"}},
        {{0, 4.5f, 0}, 1.1f, engine::kAllLayers, true, {"Middle", "Top"}},
        {{0, 4.5f, 0}, 0.9f, engine::kAllLayers, true, {}},
        {{0, 4.5f, 0}, 1.1f, LayerBit(3), true, {"Top"}},
        // Near a box's edge the sphere must reach the edge itself, not the corner of its bounds:
        // the edge of Middle at (0.5, 3.5) is 0.4·√2 ≈ 0.57 from (0.9, 3.9).
        {{0.9f, 3.9f, 0}, 0.5f, engine::kAllLayers, true, {}},
        {{0.9f, 3.9f, 0}, 0.6f, engine::kAllLayers, true, {"Middle"}},
        {{0, 8, 0}, 0.2f, engine::kAllLayers, true, {"Zone"}},
        {{0, 8, 0}, 0.2f, engine::kAllLayers, false, {}},
        {{4.45f, 0.45f, 0}, 0.1f, engine::kAllLayers, true, {}},  // in the ball's bounds only
        {{4.6f, 0, 0}, 0.2f, LayerBit(7), true, {"Ball"}},
        {{4.6f, 0, 0}, 0.2f, LayerBit(3), true, {}},
        {{-4, 0.5f, 0.4f}, 0.2f, LayerBit(7), true, {"Pill"}},  // beside the capsule's shaft
        {{-4, 0.98f, 0.22f}, 0.02f, LayerBit(7), true, {}},     // by its round cap
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverlapNames(c.center, c.radius, c.mask, c.triggers), c.expected)
            << "centre (" << c.center.x << ", " << c.center.y << ", " << c.center.z << ") radius "
            << c.radius;
}

TEST_F(PhysicsQueries, IgnoredSubtreeIsLeftOut) {
    // The transform names the root of the part to leave out; the other objects on the ray are
    // reported as usual.
    Physics(world).RaycastAll({0, 20, 0}, kDown, 100, engine::kAllLayers, hits, false,
                              &world.Find("Top")->transform());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->name(), "Middle");
}

// --- scene files -------------------------------------------------------------------------------

TEST(PhysicsScene, FallingBoxSceneLogsItsContact) {
    HeadlessWorld world;
    // Set up before the scene is loaded, so that it is already listening when the first contact is
    // logged.
    engine::LogCapture log;
    std::string error;
    ASSERT_TRUE(engine::SceneManager::LoadSceneFileNow(
        world, world.assetsDir() + "/scenes/test/falling_box.json", -1, error))
        << error;
    world.StepFrames(200);
    // Both sides of one touch are logged, and the layer in a line belongs to the object that was
    // hit: 20 for Floor, 0 for Box.
    EXPECT_TRUE(log.Contains("contact: Box hit Floor (layer 20)"));
    EXPECT_TRUE(log.Contains("contact: Floor hit Box (layer 0)"));
}

}  // namespace
