// Physics contacts: landings reported once per touch-down, to the part and to its rigidbody,
// triggers both ways, an object destroyed by its own contact, and a scene that logs one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_fixture.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;
using engine::testing::HeadlessWorld;
using test::AddBody;
using test::ContactRecorder;
using test::RayDownHits;
using test::SpawnBox;
using test::SpawnFloor;

// --- contacts ----------------------------------------------------------------------------------

TEST(PhysicsContacts, DroppedBoxReportsFloorLayerAgainAfterEachBounce) {
    HeadlessWorld world;
    auto& floor = SpawnFloor(world, 20);
    auto& box = SpawnBox(world, "Box", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    box.bounciness = 0.6f;
    auto& body = AddBody(world, box.gameObject());
    auto& boxLog = world.AddTo<ContactRecorder>(box.gameObject());
    auto& floorLog = world.AddTo<ContactRecorder>(floor.gameObject());
    world.StartScene();

    world.StepSeconds(4);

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

    EXPECT_EQ(log.contacts.size(), 1u);
}

TEST(PhysicsContacts, ABodyRestingOnTheFloorTouchesItOnceEvenAsItFallsAsleep) {
    // Flat and thin, placed exactly at rest: the case where contact points come and go for a
    // step when the body falls asleep.
    HeadlessWorld world;
    SpawnFloor(world);
    auto& disc = SpawnBox(world, "Disc", {0, 0.03f, 0}, {0.22f, 0.06f, 0.22f});
    AddBody(world, disc.gameObject());
    auto& log = world.AddTo<ContactRecorder>(disc.gameObject());
    world.StartScene();

    world.StepSeconds(5);

    EXPECT_EQ(log.contacts.size(), 1u);
    EXPECT_FALSE(disc.gameObject().GetComponent<Rigidbody>()->isAwake());
}

TEST(PhysicsContacts, ChildPartReportsToItselfAndToTheRigidbodyObject) {
    HeadlessWorld world;
    SpawnFloor(world);
    GameObject& item = world.SpawnObject("Item");
    item.transform().SetPosition({0, 2, 0});
    auto& body = AddBody(world, item);
    auto& handle =
        SpawnBox(world, "Handle", {0.6f, 2, 0}, {0.2f, 0.2f, 0.2f}, 0, &item.transform());
    auto& head = SpawnBox(world, "Head", {0, 2, 0}, {0.6f, 0.6f, 0.6f}, 0, &item.transform());
    auto& itemLog = world.AddTo<ContactRecorder>(item);
    auto& headLog = world.AddTo<ContactRecorder>(head.gameObject());
    world.StartScene();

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
    EXPECT_LT(item.transform().position().y, 0.5f);
}

TEST(PhysicsContacts, TriggerReportsEntryBothWaysAndDoesNotPush) {
    HeadlessWorld world;
    SpawnFloor(world);
    auto& zone = SpawnBox(world, "Zone", {0, 1.5f, 0}, {2, 1, 2}, 9);
    zone.isTrigger = true;
    auto& box = SpawnBox(world, "Box", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    AddBody(world, box.gameObject());
    auto& boxLog = world.AddTo<ContactRecorder>(box.gameObject());
    auto& zoneLog = world.AddTo<ContactRecorder>(zone.gameObject());
    world.StartScene();

    world.StepSeconds(3);

    EXPECT_EQ(zoneLog.triggers, (std::vector<std::string>{"Box"}));
    EXPECT_EQ(boxLog.triggers, (std::vector<std::string>{"Zone"}));
    EXPECT_TRUE(zoneLog.contacts.empty());
    ASSERT_EQ(boxLog.contacts.size(), 1u) << "fell through the trigger onto the floor";
    EXPECT_EQ(boxLog.contacts[0].other, "Floor");
}

// Breaks on its first contact, as a dropped bottle would.
class BreakOnContact : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision&) override {
        gameObject().world().Destroy(gameObject());
    }
};

TEST(PhysicsContacts, ObjectDestroyedByItsContactIsGoneForEveryoneElse) {
    HeadlessWorld world;
    auto& floor = SpawnFloor(world);
    auto& floorLog = world.AddTo<ContactRecorder>(floor.gameObject());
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
    for (const auto& c : floorLog.contacts) EXPECT_TRUE(c.other == "Bottle" || c.other == "Jar");
    EXPECT_TRUE(RayDownHits(world, {-1, 5, 0}, "Floor"));
    EXPECT_TRUE(RayDownHits(world, {1, 5, 0}, "Floor"));
}

// --- scene files -------------------------------------------------------------------------------

TEST(PhysicsScene, FallingBoxSceneLogsItsContact) {
    HeadlessWorld world;
    engine::LogCapture log;
    std::string error;
    ASSERT_TRUE(engine::SceneManager::LoadSceneFileNow(
        world, world.assetsDir() + "/scenes/test/falling_box.json", -1, error))
        << error;
    world.StepFrames(200);
    EXPECT_TRUE(log.Contains("contact: Box hit Floor (layer 20)"));
    EXPECT_TRUE(log.Contains("contact: Floor hit Box (layer 0)"));
}

}  // namespace
